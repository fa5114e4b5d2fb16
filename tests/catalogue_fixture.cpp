/*
 * Runs inquiries by name on a fixture database and returns text tables, an error message or a
 * filled client table. The base constructor writes the settings, and in server mode the grants and
 * the reader's login, before the session is first opened from them. Every run builds its request
 * in one place, so all share the session, the flags and the date.
 */
#include "catalogue_fixture.h"

#include "db/error.h"

#include <QDir>

QStringList column(const db::TextTable& shown, const char* title) {
    const qsizetype c = shown.titles.indexOf(QString::fromUtf8(title));
    // An unknown title gives one telling cell, so a comparison fails with the title in view
    // instead of row[-1] being read.
    if (c < 0) return {QStringLiteral("<no column %1>").arg(QString::fromUtf8(title))};
    QStringList out;
    for (const QStringList& row : shown.rows) out << row[c];
    return out;
}

DatabaseFixture::DatabaseFixture() : settings(database.path()) {
    settings.writeCostTaxDat(QStringLiteral("0"));
    if (testsupport::PrivateServer* s = server()) {
        const QString url = s->databaseUrl(database.path());
        // The fixture's own statements use this login; the settings written below name the reader
        // instead, so the grants must come first.
        database.connectThrough(url, s->password());
        // The program reads as a shop's reader does: SELECT alone, so that
        // every server-mode test proves nothing needs more.
        database.execScript(testsupport::PrivateServer::readerGrants());
        settings.writeConnections(url, s->readerPassword(), testsupport::PrivateServer::readerUser());
    }
}

testsupport::PrivateServer* DatabaseFixture::server() {
    static const bool wanted = qEnvironmentVariableIntValue("ORLIMAR_TEST_SERVER") == 1;
    if (!wanted) return nullptr;
    // Created on the first call in server mode, then shared by every fixture until the process
    // ends.
    static testsupport::PrivateServer server;
    return &server;
}

db::Session& CatalogueFixture::session() {
    if (!session_)
        session_ = std::make_unique<db::Session>(QDir(settings.path()).filePath(settings::kConnectionsFile));
    return *session_;
}

inquiries::Request CatalogueFixture::request(const QString& key, const inquiries::Options& options) {
    return {session(), key, options, settings::readFlags(settings.path()), today};
}

std::vector<db::TextTable> CatalogueFixture::run(const QString& inquiry, const QString& key,
                                                 const inquiries::Options& options) {
    return inquiries::runToTables(inquiries::inquiryNamed(inquiry), request(key, options));
}

db::TextTable CatalogueFixture::table(const QString& inquiry, const QString& key, const inquiries::Options& options) {
    // at() throws when a run yields no table, where [0] would be undefined.
    return run(inquiry, key, options).at(0);
}

std::optional<QString> CatalogueFixture::failure(const QString& inquiry, const QString& key,
                                                 const inquiries::Options& options) {
    try {
        run(inquiry, key, options);
        return std::nullopt;
    } catch (const db::Error& e) {
        // Only database errors become a message; any other exception passes through to the test.
        return e.message();
    }
}

void CatalogueFixture::runInto(const QString& inquiry, db::ClientTable& table, const QString& key) {
    const inquiries::Inquiry& in = inquiries::inquiryNamed(inquiry);
    inquiries::Output output{&table, nullptr};
    inquiries::runInquiry(in, request(key, {}), output);
}

void makeTillLinesSlow(testsupport::FixtureDatabase& db) {
    // The view keeps the table's column names but joins RDB$FIELDS to itself three times under a
    // condition no row can meet, as a length is never below 0. With 200 fields that is 8,000,000
    // combinations tested and no row returned.
    db.execScript(QStringLiteral(
        "DROP TABLE POS_SUB;"
        "CREATE VIEW POS_SUB (SAL_DATE, SAL_NO, ORD_NO, STOCK_ID, PROD_ID, CO_NAME, SAL_QTY, U_PRICE, AMT, SAL_CODE, "
        "BAR_CODE, V_BAR_CODE, PAK_QTY, ORG_PRICE) AS SELECT CAST(NULL AS VARCHAR(10)), CAST(NULL AS INTEGER), "
        "CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(10)), CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(50)), "
        "CAST(NULL AS NUMERIC(15,3)), CAST(NULL AS NUMERIC(15,2)), CAST(NULL AS NUMERIC(15,2)), "
        "CAST(NULL AS VARCHAR(10)), CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(20)), CAST(NULL AS INTEGER), "
        "CAST(NULL AS NUMERIC(15,2)) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C "
        "WHERE CHAR_LENGTH(A.RDB$FIELD_NAME || B.RDB$FIELD_NAME || C.RDB$FIELD_NAME) < 0;"));
    // Grants on the dropped table went with it, so the reader needs SELECT on the new view.
    if (DatabaseFixture::server())
        db.exec(QStringLiteral("GRANT SELECT ON POS_SUB TO ") + testsupport::PrivateServer::readerUser());
}
