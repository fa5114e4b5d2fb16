#pragma once
// How orlimar-report prints its runs. One run alone prints as the chosen
// format has it; several are each headed "== PRODUCT INQUIRY" and parted by
// an empty line, or gathered into one JSON array of
// {product, inquiry, result | error}. Error messages go to stderr, headed the
// same way when there are several runs.
#include "report/inquiry_report.h"
#include "report/table_formats.h"

#include <QJsonArray>
#include <QString>

#include <cstdio>
#include <vector>

namespace report {

// The text as UTF-8, whatever the locale.
void printUtf8(FILE* to, const QString& text);

class RunPrinter {
public:
    RunPrinter(QString format, bool severalRuns);  // format: text, csv or json

    void result(const Request& run, const std::vector<TextTable>& tables);
    void error(const Request& run, const QString& message);
    // An inquiry that cost control withholds: its message on stderr, nothing
    // among the results.
    void withheld(const Request& run, const QString& message);
    // Prints what was gathered (the JSON array of several runs).
    void finish();

private:
    QString format_;
    bool several_;
    bool firstPrinted_ = true;
    QJsonArray json_;
};

}  // namespace report
