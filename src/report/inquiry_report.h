#pragma once
// The report command's dispatcher: a run names a product and an inquiry of
// the catalogue, and gets back what the window would show of it.
#include "inquiries/catalogue.h"
#include "inquiries/key_resolution.h"
#include "report/table_formats.h"

#include "db/session.h"

#include <QDate>

#include <map>

namespace report {

struct Request {
    QString product;
    QString inquiry;  // one of inquiryNames()
    inquiries::Options options;
};

// The catalogue's names, in the order of the window's tabs.
const QStringList& inquiryNames();

// Throws db::Error as the window's handlers would meet it (and
// inquiries::CostWithheld for an inquiry that cost control withholds).
std::vector<TextTable> runInquiry(db::Session& session, const settings::Flags& flags, const Request& request,
                                  const QDate& today);

// What to tell the reader when the product is a barcode or temporary id of
// a product and the inquiry matches product ids alone ("… 是 A0001 紅茶 的條碼；
// …請以 A0001 查詢"); "" otherwise. The inquiry itself keeps its matching.
// What a key is, asked of the database once per key of a command line
// (not once per run: --repeat times the runs themselves).
class KeyNotes {
public:
    QString askByIdNote(db::Session& session, const Request& request);

private:
    std::map<QString, inquiries::KeyResolution> resolved_;
};

}  // namespace report
