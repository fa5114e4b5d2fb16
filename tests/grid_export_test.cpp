// Taking a grid's cells out of the window: the context menu's "複製" puts them
// on the clipboard as tab-separated text with the titles first, "匯出 CSV…"
// writes the shown columns and every row as a UTF-8 CSV file with a BOM.
#include "grids/data_grid.h"
#include "grids/grid_export.h"
#include "grids/string_grid.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Opens a grid's context menu, picks an entry and compares the clipboard or the written file with
// the exact text expected. useContextMenu does the clicking, while answerFileDialog puts a fixed
// answer in place of the file dialog through the grid's exporter. Data grids are tested in a
// window filled from a database, string grids mostly alone with the months of fillMonths. The
// clipboard is shared by the whole process, so a test reads it right after its own copy. This
// printer makes a failed comparison show readable text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The menu entries are found by exact text, so these have to match the captions to the letter,
// down to the single ellipsis character in the export entry.
const QString kCopy = QStringLiteral("複製");
const QString kExport = QStringLiteral("匯出 CSV…");
const QByteArray kBom("\xEF\xBB\xBF");

// Right-clicks the grid's data area and picks `item` from the menu that
// opens (an empty item: closes it). Returns the menu's items.
QStringList useContextMenu(QAbstractItemView* grid, const QString& item) {
    // Filled by the timer's function below while sendEvent is still running, so the locals it
    // holds by reference are alive when it uses them.
    QStringList shown;
    QTimer pick;  // runs inside the menu's own event loop
    pick.setSingleShot(true);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        // Null when no popup opened; the returned list then stays empty and a comparison of the
        // items fails.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // Listed before anything is picked, because picking closes the menu. A separator has an
        // empty text and shows up in the list as an empty string.
        for (QAction* a : menu->actions()) shown << a->text();
        for (QAction* a : menu->actions())
            if (!item.isEmpty() && a->text() == item) {
                // Made current and confirmed with Return, so the action runs the way it does for a
                // user at the keyboard.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // Reached when no item was asked for or none matched. Without it the menu would stay open
        // and sendEvent would not return.
        menu->close();
    });
    // Started before the event is sent: the menu's loop blocks this function, so nothing after
    // sendEvent could pick an item.
    pick.start(0);
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    return shown;
}

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

// A file that cannot be opened reads as empty, so a missing export fails the comparison with the
// expected bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file dialog answered by the test: `answer` each time, counting the asks.
void answerFileDialog(QAbstractItemView* grid, const QString& answer, int* asked) {
    // The counter is held by pointer and has to live as long as the grid may still export. An
    // empty answer stands for a cancelled dialog.
    grids::exporterOf(grid)->setAskFileName([answer, asked](QWidget*) {
        ++*asked;
        return answer;
    });
}

// Two receiving lines under cost control: the two price columns are hidden.
ui::FormOrlimar& openReceivingUnderCostControl(WindowFixture& f) {
    // The setting and the rows are in place before the window opens. R002 gets no ACC_DATE, so its
    // last column stays empty in the expected texts.
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));
    f.database.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    f.database.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE, ACC_DATE) VALUES ('R001', 'Y', '2008-03-10')");
    f.database.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('R002', 'N')");
    // The remark holds a comma and double quotes, the characters that make a CSV cell need
    // quoting.
    f.database.exec(
        "INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, PROVIDER_ID, PROD_ID, PROD_BARCODE, "
        "TEMPPRODID, PROD_NAME, V_QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) VALUES ('R001', 'S01', "
        "'2008/03/05', '進貨', 'P01', 'A0001', '4710001', 'T0001', '紅茶', 12, 1, 10.5, 9.5, 114, "
        "'急件, \"週五\"')");
    // The remark holds a tab: the copy has to turn it into a space, while the CSV keeps it.
    f.database.exec(
        "INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, PROVIDER_ID, PROD_ID, PROD_BARCODE, "
        "TEMPPRODID, PROD_NAME, V_QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) VALUES ('R002', 'S01', "
        "'2008/03/07', '進貨', 'P01', 'A0001', '4710001', 'T0001', '紅茶', 2, 0, 10.5, 9.5, 19, "
        "'第一行\t第二段')");
    ui::FormOrlimar& w = f.open();
    w.PageControl1->setCurrentIndex(0);
    // The product is typed and confirmed with Return, which fills the grid; the callers count on
    // the two rows being there afterwards.
    w.Edit1->setText(QStringLiteral("A0001"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    return w;
}

// The month grid's shape: titles in row 0, the month in the fixed column 0.
void fillMonths(grids::StringGrid& grid) {
    const QStringList rows[] = {
        {"月份", "門市銷售", "後台銷售", "後台退貨", "進貨數"},
        {"2008/01", "1", "2", "3", "4"},
        {"2008/02", "5", "6", "7", "8"},
        {"2008/03", "9", "10", "11", "12"},
        {"2008/04", "13", "14", "15", "16"},
    };
    grid.setColCount(5);
    grid.setRowCountCells(7);  // two rows more than filled, as a grid sized before its query
    // setCell takes the column first and the row second, the reverse of the order in which the
    // array is read.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) grid.setCell(c, r, rows[r][c]);
}

TEST(GridExport, EveryGridOfTheWindowOffersCopyExportPrintAndFilter) {
    std::unique_ptr<ui::FormOrlimar> w = makeTestWindow();
    const std::vector<QAbstractItemView*> grids = {
        w->zebdbgrid1, w->zebdbgrid2, w->zebdbgrid3, w->zebdbgrid4,     w->zebdbgrid5,     w->DBGrid1,
        w->DBGrid2,    w->DBGrid3,    w->StringGrid1, w->AdvStringGrid1, w->AdvStringGrid2,
    };
    // An empty item closes the menu again, so nothing is copied or written here. The empty string
    // in the expected list is the separator before the filter entry.
    for (QAbstractItemView* grid : grids) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(useContextMenu(grid, QString()),
                  (QStringList{kCopy, kExport, QStringLiteral("匯出 Excel…"), QStringLiteral("匯出 PDF…"),
                               QStringLiteral("列印…"), QString(), QStringLiteral("篩選…")}));
    }
}

// Sixteen columns are expected. The prices 10.5 and 9.5 were stored with the rows but must not
// appear, since their columns are hidden.
TEST(GridExport, CopyOfADataGridTakesItsVisibleColumnsAndEveryRowUnderTheTitles) {
    WindowFixture f;
    ui::FormOrlimar& w = openReceivingUnderCostControl(f);
    ASSERT_EQ(w.zebdbgrid1->model()->rowCount(), 2);
    // Emptied first, so that text left by an earlier test cannot pass for this copy.
    QGuiApplication::clipboard()->clear();
    useContextMenu(w.zebdbgrid1, kCopy);
    // The cursor's cell alone is no choice of cells: the whole grid goes. A tab
    // inside a cell becomes a space so the cells stay in their columns.
    EXPECT_EQ(clipboardText(),
              QStringLiteral("倉別\t單號\t覆核\t日期\t單別\t廠編\t廠商名稱\t數量\t金額\t贈\t單品條碼\t單品編號\t備註\t品號條碼\t"
                             "商品名稱\t帳款日期\n"
                             "S01\tR001\tY\t2008/03/05\t進貨\tP01\t大華\t12\t114\t1\t4710001\tA0001\t急件, \"週五\"\tT0001\t"
                             "紅茶\t2008/03/10\n"
                             "S01\tR002\tN\t2008/03/07\t進貨\tP01\t大華\t2\t19\t0\t4710001\tA0001\t第一行 第二段\tT0001\t"
                             "紅茶\t\n"));
    EXPECT_TRUE(f.errors.empty());
}

// A cell with a comma or quotes is wrapped in quotes and its own quotes are doubled, so 急件, "週五"
// becomes "急件, ""週五""". Lines end with CR LF here, while the copied text uses LF alone.
TEST(GridExport, CsvOfADataGridHasTheBomAndTheVisibleColumnsOfEveryRow) {
    WindowFixture f;
    ui::FormOrlimar& w = openReceivingUnderCostControl(f);
    testsupport::TempDir folder;
    const QString path = folder.file(QStringLiteral("進貨.csv"));
    int asked = 0;
    answerFileDialog(w.zebdbgrid1, path, &asked);
    useContextMenu(w.zebdbgrid1, kExport);
    EXPECT_EQ(asked, 1);
    const QByteArray bytes = fileBytes(path);
    // Checked before the mark is cut off, since the cut would otherwise remove three bytes of real
    // text.
    ASSERT_TRUE(bytes.startsWith(kBom));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(kBom.size())),
              QStringLiteral("倉別,單號,覆核,日期,單別,廠編,廠商名稱,數量,金額,贈,單品條碼,單品編號,備註,品號條碼,商品名稱,帳款日期\r\n"
                             "S01,R001,Y,2008/03/05,進貨,P01,大華,12,114,1,4710001,A0001,\"急件, \"\"週五\"\"\",T0001,紅茶,"
                             "2008/03/10\r\n"
                             "S01,R002,N,2008/03/07,進貨,P01,大華,2,19,0,4710001,A0001,第一行\t第二段,T0001,紅茶,\r\n"));
}

TEST(GridExport, SelectedCellsOfAStringGridCopyAloneUnderTheirTitles) {
    grids::StringGrid grid(5, 2);
    fillMonths(grid);
    // The range is top, left, bottom, right: rows 2 to 3 and columns 1 to 2. Row 0 is not
    // selected, yet its titles for those two columns come first in the copy.
    grid.setRangeSelected(QTableWidgetSelectionRange(2, 1, 3, 2), true);
    useContextMenu(&grid, kCopy);
    EXPECT_EQ(clipboardText(), QStringLiteral("門市銷售\t後台銷售\n5\t6\n9\t10\n"));
}

// The grid has seven rows and five are filled; the two empty ones at the end must not become blank
// lines.
TEST(GridExport, StringGridWithoutSelectionCopiesEveryRowButTheEmptyOnesAtTheEnd) {
    grids::StringGrid grid(5, 2);
    fillMonths(grid);
    useContextMenu(&grid, kCopy);
    EXPECT_EQ(clipboardText(), QStringLiteral("月份\t門市銷售\t後台銷售\t後台退貨\t進貨數\n"
                                              "2008/01\t1\t2\t3\t4\n2008/02\t5\t6\t7\t8\n"
                                              "2008/03\t9\t10\t11\t12\n2008/04\t13\t14\t15\t16\n"));
}

TEST(GridExport, CsvOfAStringGridTakesEveryRowWhateverIsSelectedAndLeavesUnseenColumnsOut) {
    grids::StringGrid grid(5, 2);
    fillMonths(grid);
    // Two ways for a column to be unseen, hidden outright and given a width of 0. Both have to
    // keep it out of the file, so 後台退貨 and 進貨數 are missing below.
    grid.setColumnHidden(3, true);
    grid.setColWidth(4, 0);
    // The same range that limits the copy test above; the export has to ignore it and write the
    // four months.
    grid.setRangeSelected(QTableWidgetSelectionRange(2, 1, 3, 2), true);
    testsupport::TempDir folder;
    const QString path = folder.file(QStringLiteral("months.csv"));
    int asked = 0;
    answerFileDialog(&grid, path, &asked);
    useContextMenu(&grid, kExport);
    EXPECT_EQ(fileBytes(path), kBom + QStringLiteral("月份,門市銷售,後台銷售\r\n2008/01,1,2\r\n2008/02,5,6\r\n"
                                                     "2008/03,9,10\r\n2008/04,13,14\r\n")
                                          .toUtf8());
}

// Giving up the dialog is no error: exportCsv returns false, as it does for a failure, but no
// message is shown.
TEST(GridExport, CancelledFileDialogWritesNothing) {
    grids::StringGrid grid(5, 2);
    fillMonths(grid);
    int asked = 0;
    answerFileDialog(&grid, QString(), &asked);
    std::vector<QString> shownErrors;
    grids::exporterOf(&grid)->setShowError([&](QWidget*, const QString& m) { shownErrors.push_back(m); });
    EXPECT_FALSE(grids::exporterOf(&grid)->exportCsv());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shownErrors.empty());
}

TEST(GridExport, FileThatCannotBeWrittenIsReported) {
    grids::StringGrid grid(5, 2);
    fillMonths(grid);
    testsupport::TempDir folder;
    // The folder in this path does not exist, so the file cannot be created.
    const QString path = folder.file(QStringLiteral("no-such-folder/months.csv"));
    int asked = 0;
    answerFileDialog(&grid, path, &asked);
    std::vector<QString> shownErrors;
    grids::exporterOf(&grid)->setShowError([&](QWidget*, const QString& m) { shownErrors.push_back(m); });
    EXPECT_FALSE(grids::exporterOf(&grid)->exportCsv());
    // Stops the test when there is no message, because the next line reads the first one.
    ASSERT_EQ(shownErrors.size(), 1u);
    EXPECT_TRUE(shownErrors[0].contains(QStringLiteral("months.csv"))) << shownErrors[0].toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
