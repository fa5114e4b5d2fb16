#pragma once
// The one window of the program: every control, every client table, and
// every handler; what an inquiry runs and shows comes from the catalogue. Handlers run to their end; an error ends a handler in the
// error box and the window stays usable.
#include "settings/settings.h"
#include "db/client_table.h"
#include "db/session.h"
#include "inquiries/catalogue.h"
#include "inquiries/store_sales.h"
#include "ui/run_label.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QButtonGroup;

namespace grids {
class DataGrid;
class LookupCombo;
class StringGrid;
}  // namespace grids

namespace ui {

class InquiryRunner;
class Panel;
class ProductSearchBox;
class RadioGroup;

class FormOrlimar : public QWidget {
    Q_OBJECT
public:
    // Shows an error: replaced by a recorder in tests.
    using ErrorBox = std::function<void(const QString& title, const QString& message)>;
    struct Options {
        QString settingsDir;         // Halvern.ini, Halvern.Dat, connections.ini
        QString applicationTitle;    // the error box's title
        QStringList arguments;       // command-line arguments after the program name
        settings::Clock clock;            // today's date
        ErrorBox errorBox;           // empty: the standard error box
        QStringList startNotices;    // said once in the strip at start (e.g. the engine's folders)
    };
    explicit FormOrlimar(Options options, QWidget* parent = nullptr);
    ~FormOrlimar() override;


    const settings::Flags& flags() const { return flags_; }
    db::Session& session() { return *session_; }
    // Runs the statements of each run off the window's thread (its overlay,
    // 取消 and Esc; one run at a time).
    InquiryRunner& runner() { return *runner_; }

    // --- handlers ------------------------------------------------------------
    void FormCreate();
    // The name of the product the window was started with, looked up once the
    // window shows (a test may call it before).
    void lookUpStartProduct();
    void FormShow();
    void Edit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Edit1Exit();
    void Edit1DblClick();
    void SpeedButton1Click();
    void PageControl1Change();
    void zebdbgrid1TitleClick(int column);
    void zebdbgrid2TitleClick(int column);
    void zebdbgrid3TitleClick(int column);
    void zebdbgrid4TitleClick(grids::DataGrid* grid, int column);
    void wwDBLookupCombo1BeforeDropDown();
    void SpeedButton6Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void DBGrid1TitleClick(int column);
    void TabSheet7Show();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton7Click();
    void ChartButtonClick();
    void SummaryChartButtonClick();
    void AdvStringGrid1Click();
    void AdvStringGrid1ClickCell(int row, int column);
    // The search box: opened by SearchButton, F3 or Ctrl+F; a pick runs as Enter in Edit1.
    void SearchButtonClick();
    void ProductPicked(const QString& id, const QString& name);
    // The bottom strip for the visible tab: its last run's product, rows and time.
    void showStrip();
    // The button that refreshes a tab's rows, with its key: "展示 (F5)".
    QString refreshHint(int tab) const;
    // That button (F5): the tab's own, on the store-sales tab 門市查詢 once a warehouse is chosen.
    QToolButton* refreshButton(int tab) const;
    // The run that filled a grid (its product, options and time); nullptr before any.
    const RunLabel* runLabelOf(const QWidget* grid) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();     // every control with its settings
    void buildDataChains();   // client tables, queries, grids' data sources
    void wireEvents();        // one line per (control, event, handler)
    // Runs a handler at the edge with the busy cursor: an error ends it in
    // the error box. Returns false after an error.
    bool guarded(const std::function<void()>& handler);
    // The same, saying how the handler ended: a run the user cancelled is
    // said in the strip, never in the error box.
    enum class Outcome { Done, Failed, Cancelled };
    Outcome guardedRun(const std::function<void()>& handler);
    // An inquiry of a tab: guarded, then what it found (product, rows, time)
    // kept for the tab and said in the bottom strip (rows() < 0: nothing ran,
    // nothing to say). A failure clears the tab's record and the strip.
    void inquiry(int tab, const std::function<void()>& handler, const std::function<int()>& rows);
    // A run of a tab finished and its result is in the window: it is kept
    // for the tab (product, rows, time) and said in the bottom strip.
    void runSucceeded(int tab, int rows, qint64 milliseconds);
    // Whether a product has the key as its id, from the last name look-up of
    // that key or a look-up now.
    bool productExists(const QString& key);
    // The name of the product with the key as its id, looked up once per key.
    const std::optional<QString>& productNameOf(const QString& key);
    void rememberLookup(const QString& key, std::optional<QString> name);
    QString productKey() const;
    // Runs database work off the window's thread, the window handling its
    // events meanwhile; "what" is said in the overlay ("查詢 存量明細").
    // After a cancel the server did not answer the session is replaced.
    // The work touches no widget.
    void offThread(const QString& what, std::function<void(db::Session&)> work);
    template <class T, class F>
    T offThreadValue(const QString& what, F fetch) {
        auto value = std::make_shared<std::optional<T>>();
        offThread(what, [value, fetch](db::Session& session) { *value = fetch(session); });
        return std::move(**value);
    }
    // Runs an inquiry off the window's thread into fresh holders made like
    // the window's table and grid, and hands them the result whole. A run
    // that fails leaves what it wrote before the error; one cancelled, timed
    // out or given up leaves no rows at all, of its own or of the run before
    // (the table open under its fields, the grid's cells under its titles empty).
    void runInquiryInto(const inquiries::Inquiry& inquiry, inquiries::Options options, db::ClientTable* table,
                        inquiries::CellGrid* grid);
    // Runs the inquiry of a tab into the window's table and lays out the grid's columns.
    void runIntoGrid(int tab, db::ClientTable& table, grids::DataGrid& grid, inquiries::Options options = {});
    // Cost figures hidden from the moment the window shows under cost control.
    void hideCostColumns();
    int activeTableRows() const;
    // Today's, this month's and the last 90 days' till sales, and today's till lines.
    void refreshStoreSales(const inquiries::Warehouse& warehouse);

    Options options_;
    settings::Flags flags_;
    // Shared with the run on the worker thread; a given-up one is left to it.
    std::shared_ptr<db::Session> session_;
    InquiryRunner* runner_ = nullptr;
    int queryTimeout_ = 0;  // seconds without an answer before a run is cancelled
    bool shownOnce_ = false;
    bool startLookupPending_ = false;  // the start's name look-up waits for the window to show

    // What each tab's last inquiry showed, for the bottom strip.
    struct TabRun {
        QString key;   // the product key it ran for
        QString name;  // the name box's text then
        bool productFound = true;
        int rows = 0;
        qint64 milliseconds = 0;
        QString askById{};  // the key is a barcode or temporary id of a product the tab did not match: whose, and to ask by its id
    };
    std::vector<std::optional<TabRun>> lastRuns_;
    // What the strip says for a tab whose last run was cancelled ("已取消：…").
    std::vector<QString> tabNotes_;
    std::optional<std::pair<QString, std::optional<QString>>> lastLookup_;  // key, the name of the product with that id
    // Each grid's run, kept when its inquiry finished; the options are those
    // of the run started last, which is the one that finished. A failed run
    // leaves its grid unlabelled: what it holds is no run's whole result.
    void recordRun(int tab);
    void forgetRun(int tab);
    // The grid a run of the tab with those options fills.
    QWidget* outputOfRun(int tab, const inquiries::Options& options) const;
    std::map<const QWidget*, RunLabel> runLabels_;
    inquiries::Options lastOptions_;
    // What the strip says at start until the first inquiry has run (settings
    // that could not be read, the engine's folders, a loose connections file).
    QString startNotice_;

public:
    // --- controls, named as the business knows them ------------------------
    Panel* Panel1 = nullptr;
    Panel* Panel2 = nullptr;
    Panel* Panel3 = nullptr;
    QLabel* StatusLabel = nullptr;  // in Panel3: what the last inquiry found
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SearchButton = nullptr;
    ProductSearchBox* SearchBox = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QWidget* TabSheet7 = nullptr;
    QWidget* TabSheet8 = nullptr;
    QWidget* TabSheet9 = nullptr;
    QWidget* TabSheet10 = nullptr;
    grids::DataGrid* zebdbgrid1 = nullptr;
    grids::DataGrid* zebdbgrid2 = nullptr;
    grids::DataGrid* zebdbgrid3 = nullptr;
    grids::DataGrid* zebdbgrid4 = nullptr;
    grids::DataGrid* zebdbgrid5 = nullptr;
    // tab 2
    Panel* Panel4 = nullptr;
    QLabel* Label10 = nullptr;
    grids::LookupCombo* wwDBLookupCombo1 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;
    // tab 4
    Panel* Panel5 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SummaryChartButton = nullptr;  // the summary as a chart of stock and cost
    grids::StringGrid* StringGrid1 = nullptr;
    // tab 5
    Panel* Panel6 = nullptr;
    Panel* Panel7 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    grids::DataGrid* DBGrid1 = nullptr;
    // tab 6
    Panel* Panel8 = nullptr;
    Panel* Panel9 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    grids::DataGrid* DBGrid2 = nullptr;
    // tab 8
    Panel* Panel10 = nullptr;
    RadioGroup* RadioGroup2 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    grids::DataGrid* DBGrid3 = nullptr;
    // tab 9
    Panel* Panel11 = nullptr;
    Panel* Panel12 = nullptr;
    Panel* Panel13 = nullptr;
    QLineEdit* Edit_Year = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* ChartButton = nullptr;  // the month grid as a bar chart
    grids::StringGrid* AdvStringGrid1 = nullptr;
    grids::StringGrid* AdvStringGrid2 = nullptr;

    // --- data components ---------------------------------------------------
    db::ClientTable* ClientDataSet1 = nullptr;
    db::ClientTable* ClientDataSet2 = nullptr;
    db::ClientTable* ClientDataSet3 = nullptr;
    db::ClientTable* ClientDataSet4 = nullptr;
    db::ClientTable* ClientDataSet5 = nullptr;
    db::ClientTable* CDS_BuyList = nullptr;
    db::ClientTable* CDS_OrdList = nullptr;
    db::ClientTable* CDS_Stock = nullptr;
    db::ClientTable* tempCDS = nullptr;
};

}  // namespace ui
