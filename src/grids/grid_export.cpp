#include "grids/grid_export.h"

#include "db/csv.h"
#include "grids/data_grid.h"
#include "grids/string_grid.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSaveFile>

#include <set>
#include <utility>

namespace grids {

namespace {

const char* const kExportCaption = "匯出 CSV";

// The rows and columns the selected cells lie in, in grid order; a cell of
// that block the user left out stays empty. Fewer than two cells are no
// choice of the user's but where the cursor stands, so they give nothing.
template <class Keep, class TitleOf, class CellOf>
bool selectedBlock(const QAbstractItemView& grid, Keep keep, TitleOf titleOf, CellOf cellOf, db::TextTable& out) {
    std::set<std::pair<int, int>> chosen;
    std::set<int> rows;
    std::set<int> columns;
    for (const QModelIndex& i : grid.selectionModel()->selectedIndexes()) {
        if (!keep(i.row(), i.column())) continue;
        chosen.insert({i.row(), i.column()});
        rows.insert(i.row());
        columns.insert(i.column());
    }
    if (chosen.size() < 2) return false;
    for (int c : columns) out.titles << titleOf(c);
    for (int r : rows) {
        QStringList line;
        for (int c : columns) line << (chosen.count({r, c}) ? cellOf(r, c) : QString());
        out.rows.push_back(line);
    }
    return true;
}

QString oneLine(QString cell) {
    for (QChar& ch : cell)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) ch = QLatin1Char(' ');
    return cell;
}

QString askWithDialog(QWidget* grid) {
    return QFileDialog::getSaveFileName(grid, QString::fromUtf8(kExportCaption),
                                        QDir::home().filePath(grid->objectName() + QStringLiteral(".csv")),
                                        QStringLiteral("CSV (*.csv)"));
}

void showWithMessageBox(QWidget* grid, const QString& message) {
    QMessageBox::warning(grid, QString::fromUtf8(kExportCaption), message);
}

}  // namespace

// A column of no width is as good as hidden: nobody sees it.
db::TextTable gridText(const DataGrid& grid, Cells cells) {
    db::TextTable out;
    const int rowCount = grid.model()->rowCount();
    auto title = [&](int c) { return grid.columnTitle(c); };
    auto cell = [&](int r, int c) { return grid.cellText(r, c); };
    auto seen = [&](int c) { return grid.isColumnVisible(c) && grid.columnWidth(c) > 0; };
    auto shown = [&](int r, int c) { return r < rowCount && seen(c); };
    if (cells == Cells::Selected && selectedBlock(grid, shown, title, cell, out)) return out;

    std::vector<int> columns;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (seen(c)) columns.push_back(c);
    for (int c : columns) out.titles << title(c);
    for (int r = 0; r < rowCount; ++r) {
        QStringList line;
        for (int c : columns) line << cell(r, c);
        out.rows.push_back(line);
    }
    return out;
}

db::TextTable gridText(const StringGrid& grid, Cells cells) {
    db::TextTable out;
    auto title = [&](int c) { return grid.cell(c, 0); };
    auto cell = [&](int r, int c) { return grid.cell(c, r); };
    auto seen = [&](int c) { return !grid.isColumnHidden(c) && grid.colWidth(c) > 0; };
    auto shown = [&](int r, int c) { return r > 0 && seen(c); };
    if (cells == Cells::Selected && selectedBlock(grid, shown, title, cell, out)) return out;

    std::vector<int> columns;
    for (int c = 0; c < grid.colCount(); ++c)
        if (seen(c)) columns.push_back(c);
    int lastRow = grid.rowCountCells() - 1;
    auto blank = [&](int r) {
        for (int c : columns)
            if (!cell(r, c).isEmpty()) return false;
        return true;
    };
    while (lastRow > 0 && blank(lastRow)) --lastRow;
    for (int c : columns) out.titles << title(c);
    for (int r = 1; r <= lastRow; ++r) {
        QStringList line;
        for (int c : columns) line << cell(r, c);
        out.rows.push_back(line);
    }
    return out;
}

QString tabSeparated(const db::TextTable& text) {
    auto line = [](const QStringList& cells) {
        QStringList clean;
        for (const QString& c : cells) clean << oneLine(c);
        return clean.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    QString out = line(text.titles);
    for (const QStringList& r : text.rows) out += line(r);
    return out;
}

QByteArray csvFile(const db::TextTable& text) {
    QString out = db::csvRecord(text.titles);
    for (const QStringList& r : text.rows) out += db::csvRecord(r);
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

GridExporter::GridExporter(QAbstractItemView* grid, TextOf textOf)
    : QObject(grid),
      grid_(grid),
      textOf_(std::move(textOf)),
      askFileName_(askWithDialog),
      showError_(showWithMessageBox),
      copyAction_(new QAction(QStringLiteral("複製"), this)),
      exportAction_(new QAction(QStringLiteral("匯出 CSV…"), this)) {
    setObjectName(QStringLiteral("GridExporter"));
    connect(copyAction_, &QAction::triggered, this, &GridExporter::copyToClipboard);
    connect(exportAction_, &QAction::triggered, this, &GridExporter::exportCsv);
    grid->addAction(copyAction_);
    grid->addAction(exportAction_);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void GridExporter::copyToClipboard() const {
    QGuiApplication::clipboard()->setText(tabSeparated(textOf_(Cells::Selected)));
}

bool GridExporter::exportCsv() const {
    const QString fileName = askFileName_(grid_);
    if (fileName.isEmpty()) return false;
    const QByteArray bytes = csvFile(textOf_(Cells::All));
    // A failed write leaves an earlier file of that name as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showError_(grid_, QStringLiteral("無法寫入 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    return true;
}

GridExporter* installExportMenu(DataGrid* grid) {
    return new GridExporter(grid, [grid](Cells cells) { return gridText(*grid, cells); });
}

GridExporter* installExportMenu(StringGrid* grid) {
    return new GridExporter(grid, [grid](Cells cells) { return gridText(*grid, cells); });
}

GridExporter* exporterOf(const QAbstractItemView* grid) {
    return grid ? grid->findChild<GridExporter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace grids
