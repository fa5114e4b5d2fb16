// Which handler answers which event: one line per (control, event, handler).
#include "ui/form_orlimar.h"

#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/string_grid.h"
#include "ui/grid_menus.h"
#include "ui/keyboard.h"

#include "ui/product_search_box.h"

#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

namespace ui {

void FormOrlimar::wireEvents() {
    using grids::DataGrid;
    Edit1->installEventFilter(this);  // key down, focus leaves, double click
    connect(SpeedButton1, &QToolButton::clicked, this, &FormOrlimar::SpeedButton1Click);
    connect(SearchButton, &QToolButton::clicked, this, &FormOrlimar::SearchButtonClick);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &FormOrlimar::SearchButtonClick);
    connect(SearchBox, &ProductSearchBox::picked, this, &FormOrlimar::ProductPicked);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet7) TabSheet7Show();  // the tab's show runs first
        PageControl1Change();
        showStrip();  // the strip speaks for the tab now in front
    });
    connect(Edit1, &QLineEdit::textChanged, this, &FormOrlimar::showStrip);
    connect(zebdbgrid1, &DataGrid::titleClicked, this, &FormOrlimar::zebdbgrid1TitleClick);
    connect(zebdbgrid2, &DataGrid::titleClicked, this, &FormOrlimar::zebdbgrid2TitleClick);
    connect(zebdbgrid3, &DataGrid::titleClicked, this, &FormOrlimar::zebdbgrid3TitleClick);
    connect(zebdbgrid4, &DataGrid::titleClicked, this, [this](int c) { zebdbgrid4TitleClick(zebdbgrid4, c); });
    connect(zebdbgrid5, &DataGrid::titleClicked, this, [this](int c) { zebdbgrid4TitleClick(zebdbgrid5, c); });
    connect(wwDBLookupCombo1, &grids::LookupCombo::beforeDropDown, this, &FormOrlimar::wwDBLookupCombo1BeforeDropDown);
    connect(SpeedButton6, &QToolButton::clicked, this, &FormOrlimar::SpeedButton6Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &FormOrlimar::SpeedButton2Click);
    connect(SummaryChartButton, &QToolButton::clicked, this, &FormOrlimar::SummaryChartButtonClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &FormOrlimar::SpeedButton3Click);
    connect(DBGrid1, &DataGrid::titleClicked, this, &FormOrlimar::DBGrid1TitleClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &FormOrlimar::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &FormOrlimar::SpeedButton5Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &FormOrlimar::SpeedButton7Click);
    connect(ChartButton, &QToolButton::clicked, this, &FormOrlimar::ChartButtonClick);
    connect(AdvStringGrid1, &QTableWidget::itemSelectionChanged, this, &FormOrlimar::AdvStringGrid1Click);
    connect(AdvStringGrid1, &grids::StringGrid::cellClickedAt, this, &FormOrlimar::AdvStringGrid1ClickCell);
    wireKeyboard(*this);   // back to the product box, tab switching from a grid, Enter in the year box
    wireGridMenus(*this);  // every grid's print heading, its filter's counts to the bottom strip
}

}  // namespace ui
