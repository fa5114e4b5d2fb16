// The client tables and queries of the window, and which grid shows which table.
#include "ui/form_orlimar.h"

#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "inquiries/order_history.h"

namespace ui {

namespace {

std::vector<grids::GridColumn> storedColumns(const QStringList& fieldNames, const std::vector<db::FieldDef>& fields) {
    std::vector<grids::GridColumn> columns;
    const std::vector<int>& widths = inquiries::historyColumnWidths();
    for (int i = 0; i < fieldNames.size(); ++i) {
        QString title = fieldNames[i];
        for (const db::FieldDef& f : fields)
            if (f.name == fieldNames[i]) title = f.label();
        columns.push_back({fieldNames[i], title, widths[size_t(i)], true});
    }
    return columns;
}

}  // namespace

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
    SQLQuery1 = std::make_unique<db::Query>(*session_);
    SQLQuery2 = std::make_unique<db::Query>(*session_);
    SQLQueryT = std::make_unique<db::Query>(*session_);

    CDS_BuyList->setStoredFields(inquiries::purchaseListFields());
    CDS_OrdList->setStoredFields(inquiries::orderListFields());
    DBGrid2->setStoredColumns(storedColumns(inquiries::purchaseListColumns(), inquiries::purchaseListFields()));
    DBGrid3->setStoredColumns(storedColumns(inquiries::orderListColumns(), inquiries::orderListFields()));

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
