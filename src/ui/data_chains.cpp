// The client tables and queries of the window, and which grid shows which table.
#include "ui/form_orlimar.h"

#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "inquiries/catalogue.h"
#include "ui/grid_layout.h"

namespace ui {

// Creates the form's named client tables and ties them to the grids and the lookup box that
// display them. The controls must exist already, so the constructor calls this after
// buildControls, and before FormCreate, which defines the fields of tempCDS. runInquiryInto later
// fills a copy and moves its contents into the table it was given, so the pairings made here still
// hold.
void FormOrlimar::buildDataChains() {
    auto table = [this](const char* name) { return new db::ClientTable(QString::fromLatin1(name), this); };
    ClientDataSet1 = table("ClientDataSet1");
    ClientDataSet2 = table("ClientDataSet2");
    ClientDataSet3 = table("ClientDataSet3");
    ClientDataSet4 = table("ClientDataSet4");
    ClientDataSet5 = table("ClientDataSet5");
    CDS_BuyList = table("CDS_BuyList");
    CDS_OrdList = table("CDS_OrdList");
    CDS_Stock = table("CDS_Stock");
    tempCDS = table("tempCDS");

    // The two lists keep the fields and columns of their own design.
    const inquiries::Inquiry& purchases = inquiries::inquiryNamed(QStringLiteral("purchases"));
    // One inquiry supplies both the table's fields and the grid's stored columns. FormShow later
    // applies cost control to the purchases columns, but not to these.
    const inquiries::Inquiry& orders = inquiries::inquiryNamed(QStringLiteral("orders"));
    purchases.defineTable(*CDS_BuyList);
    orders.defineTable(*CDS_OrdList);
    DBGrid2->setStoredColumns(storedColumns(purchases.columns));
    DBGrid3->setStoredColumns(storedColumns(orders.columns));

    zebdbgrid1->setTable(ClientDataSet1);
    zebdbgrid2->setTable(ClientDataSet2);
    zebdbgrid3->setTable(ClientDataSet3);
    zebdbgrid4->setTable(ClientDataSet4);
    zebdbgrid5->setTable(ClientDataSet5);
    DBGrid1->setTable(tempCDS);
    DBGrid2->setTable(CDS_BuyList);
    DBGrid3->setTable(CDS_OrdList);
    wwDBLookupCombo1->setLookupTable(CDS_Stock);
}

}  // namespace ui
