#include "grids/xlsx_file.h"

#include "db/format.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <map>
#include <memory>

namespace grids {

namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* book) const { workbook_close(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// The decimals a number text shows; -1 for an exponent form, kept general.
int decimalsShown(const QString& text) {
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return -1;
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size()) - point - 1;
}

// One format per number of decimals, made when first needed.
class NumberFormats {
public:
    explicit NumberFormats(lxw_workbook* book) : book_(book) {}
    lxw_format* forDecimals(int decimals) {
        auto it = formats_.find(decimals);
        if (it != formats_.end()) return it->second;
        lxw_format* f = workbook_add_format(book_);
        const QByteArray code = decimals < 0   ? QByteArray("General")
                                : decimals == 0 ? QByteArray("0")
                                                : "0." + QByteArray(decimals, '0');
        format_set_num_format(f, code.constData());
        formats_.emplace(decimals, f);
        return f;
    }

private:
    lxw_workbook* book_;
    std::map<int, lxw_format*> formats_;
};

QString failure(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

}  // namespace

QString sheetName(const QString& wanted) {
    QString name;
    for (QChar ch : wanted) {
        if (QStringLiteral("[]:*?/\\").contains(ch)) ch = QLatin1Char('_');
        name += ch;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    name = name.left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool writeXlsx(const QString& path, const ShownGrid& sheet, const QString& name, QString* error) {
    // The library writes where it is told as it goes: into a folder of our
    // own first, then over the chosen file in one step.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = scratch.errorString();
        return false;
    }
    const QString draft = scratch.filePath(QStringLiteral("sheet.xlsx"));
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        const QByteArray tmp = QFile::encodeName(scratch.path());
        options.tmpdir = const_cast<char*>(tmp.constData());
        Workbook book(workbook_new_opt(QFile::encodeName(draft).constData(), &options));
        if (!book) {
            *error = QStringLiteral("無法建立活頁簿");
            return false;
        }
        lxw_worksheet* ws = workbook_add_worksheet(book.get(), sheetName(name).toUtf8().constData());
        if (!ws) {
            *error = QStringLiteral("無法建立工作表");
            return false;
        }
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        NumberFormats numbers(book.get());

        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            const ShownColumn& column = sheet.columns[c];
            worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(std::max(column.width, 8)), nullptr);
            worksheet_write_string(ws, 0, lxw_col_t(c), column.title.toUtf8().constData(), bold);
        }
        worksheet_freeze_panes(ws, 1, 0);
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            const QStringList& line = sheet.rows[r];
            const auto row = lxw_row_t(r + 1);
            for (size_t c = 0; c < sheet.columns.size() && int(c) < line.size(); ++c) {
                const QString& text = line[int(c)];
                if (text.isEmpty()) continue;
                double value = 0;
                if (sheet.columns[c].numeric && db::parseNumber(text, value))
                    worksheet_write_number(ws, row, lxw_col_t(c), value, numbers.forDecimals(decimalsShown(text.trimmed())));
                else
                    worksheet_write_string(ws, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            }
        }
        const lxw_error closed = workbook_close(book.release());
        if (closed != LXW_NO_ERROR) {
            *error = failure(closed);
            return false;
        }
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly)) {
        *error = written.errorString();
        return false;
    }
    const QByteArray bytes = written.readAll();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace grids
