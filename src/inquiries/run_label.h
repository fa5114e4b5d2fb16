#pragma once
// What one run of an inquiry was: the tab, the product (the key as typed, the
// id and name it stands for), the options it ran with and when. Every output
// of a grid, a chart or a server's answer is labelled from its run, never
// from the product box, which may name another product by then.
#include "inquiries/catalogue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace inquiries {

struct RunLabel {
    QString caption;      // the tab's caption
    QString key;          // the product key as typed
    QString productId;    // the id the key stands for; the key when it names no product
    QString productName;  // "" when none is known
    QString keyWord;      // what the key is to the product when not its id: "條碼", "臨時編號"
    Options options;
    int tab = -1;
    QString warehouseName;  // store sales of one warehouse: its name, when the list knows it
    QDateTime at;

    // "A0001 高山烏龍茶", "A0001 高山烏龍茶（條碼 4712345000015）", or the key alone.
    QString product() const;
    // The options as a reader names them: "倉庫：W01 福華", "所有資料", "2026 年", "2026/06"; empty for none.
    QString optionsText() const;
    // When the rows were read: "查詢：2026/12/15 10:02".
    QString timeText() const;
    // Parts a file name adds after the product: the warehouse id, the year or month.
    QStringList fileTags() const;
};

// The product a key stands for: by id, else by barcode (the first product
// the server returns), else the key alone with no name.
void identifyProduct(db::Session& session, RunLabel& label);

struct KeyResolution;
// The same from a key already resolved: the one product it names, else the key alone.
void identifyProduct(const KeyResolution& resolution, RunLabel& label);

}  // namespace inquiries
