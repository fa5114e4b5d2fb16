#pragma once
// One row in every table an inquiry reads, for tests that run every inquiry
// and compare two roads to the same cells.
#include "support/fixture_database.h"

#include <QDate>
#include <QString>

QString dateText(const QDate& d);

// Dated today where the clock matters (the report's and the server's clock is
// the real one): product A0001 "紅茶" with barcode 4710001, a receipt (purchase
// price 10.5, net 9.5, standard cost 9.75), a sale, till lines of W01 and W02,
// a transfer request, a transfer, a purchase-order line (9.25) and a
// sales-order line.
void plantOneOfEach(testsupport::FixtureDatabase& db, const QDate& today);

// The ledger's transfers, dated today: one in at the standard cost 13.25 and
// one out at the transfer price 12.75 (shops price it at cost), each with
// its amount (53, 38.25).
void plantTransfersInAndOut(testsupport::FixtureDatabase& db, const QDate& today);
