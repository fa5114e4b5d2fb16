#pragma once
// Every inquiry of the window as text tables: the same inquiry modules, the
// same titles, the same visible columns, the same cell texts.
#include "app/settings.h"
#include "report/text_table.h"

#include "db/session.h"

#include <QDate>

#include <optional>

namespace report {

struct Request {
    QString product;
    QString inquiry;                   // one of inquiryNames()
    std::optional<QString> warehouse;  // store-sales: one warehouse
    bool all = false;                  // purchases, orders: all lines, not the recent ten
    QString year;                      // yearly: the year text as typed
    std::optional<QString> month;      // yearly: the day listing of this month key
};

// In the order of the window's tabs.
const QStringList& inquiryNames();

// Throws db::Error as the window's handlers would meet it.
std::vector<TextTable> runInquiry(db::Session& session, const app::Flags& flags, const Request& request,
                                  const QDate& today);

}  // namespace report
