// orlimar-report: every inquiry of the window from the command line.
#include "settings/error_text.h"
#include "settings/settings.h"
#include "db/connection_settings.h"
#include "db/embedded_engine.h"
#include "db/error.h"
#include "db/termination_signals.h"
#include "report/answer_watchdog.h"
#include "report/inquiry_report.h"
#include "report/run_printer.h"
#include "inquiries/catalogue.h"
#include "inquiries/product.h"
#include "inquiries/product_search.h"
#include "inquiries/yearly.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// Turns the command line into a request, then either lists the products matching a text or runs
// every product with every inquiry, as often as asked, over one database session. Options fill a
// single request that each run reuses with another product and inquiry. Results, withheld costs
// and errors go to one printer, which is finished after the last run, while notices and notes go
// to stderr. The exit code is 0 when nothing failed, 1 when a run or the search failed and 2 when
// the command line was refused.
const char* kUsage =
    "usage: orlimar-report [--settings DIR] [--format text|csv|json] [--repeat N] [--timeout SECONDS] PRODUCT... INQUIRY\n"
    "       orlimar-report [--settings DIR] [--format text|csv|json] --find TEXT\n"
    "                      [--warehouse ID] [--all] [--year YYYY] [--month YYYY/MM]\n"
    "INQUIRY: name receiving sales store-sales requests summary ledger purchases transfers orders yearly card,\n"
    "         or all of them in that order (card: the product at a glance; its product may be a barcode)\n"
    "--repeat N runs everything N times over one connection (for measuring).\n"
    "--find TEXT lists every product whose id, name or barcode holds TEXT, ordered by id.\n"
    "--timeout SECONDS (default: QueryTimeout of connections.ini, else 120; 0: no limit): a run that has had no\n"
    "         answer from the database for that long is cancelled; the message names the server and the seconds,\n"
    "         the remaining runs of the command line are not run, and the exit code is 1.\n"
    "With more than one run each is headed \"== PRODUCT INQUIRY\" (json: an array of runs).\n"
    "Settings (connections.ini, Halvern.ini, Halvern.Dat): --settings DIR, else the folder of this\n"
    "program when it holds connections.ini, else /etc/orlimar.\n"
    "--version prints the version.\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

QString errorText(const std::exception& e) { return settings::errorBoxText(e); }

// Every match, however many: the command line has no list to scroll.
int findProducts(const QString& settingsDir, const QString& format, const QString& text) {
    // Opens its own session, since main branches here before it makes the one for the runs.
    db::Session session(QDir(settingsDir).filePath(settings::kConnectionsFile));
    try {
        const inquiries::ProductList products = inquiries::ProductList::load(session);
        report::RunPrinter printer(format, false);
        // A search belongs to no product, so the request carries an empty one and the word find as
        // its inquiry. Passing the size of the whole list as the limit means no match can be cut
        // off.
        printer.result({QString(), QStringLiteral("find"), {}},
                       {inquiries::matchesTable(products.find(text, products.size()))});
        printer.finish();
        return 0;
    } catch (const std::exception& e) {
        report::printUtf8(stderr, errorText(e) + QLatin1Char('\n'));
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The result is kept until the command line has been accepted: its notice is printed just
    // before the runs, so a usage error or --version comes out without it.
    const db::EngineFolders engine = db::shareEmbeddedDatabases();
    db::endOnTerminationSignals();
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments();
    args.removeFirst();

    QString settingsDir = settings::settingsDir();
    QString format = QStringLiteral("text");
    report::Request request;
    // The current year holds unless --year overwrites it; the month and the warehouse are set only
    // when their options are given.
    request.options.year = QString::number(QDate::currentDate().year());
    QStringList positional;
    int repeat = 1;
    // Empty means that --timeout was not given, which differs from 0: only the empty case falls
    // back to the configured limit.
    std::optional<int> timeout;
    std::optional<QString> find;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the value after an option by moving the loop's own index, so the value is not read
        // again as an option or a product. False means the option was the last argument. The value
        // is taken as it stands, even when it begins with dashes.
        auto next = [&](QString& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == "--settings") { if (!next(settingsDir)) return usage(); }
        else if (a == "--format") { if (!next(format)) return usage(); }
        else if (a == "--warehouse") { if (!next(v)) return usage(); request.options.warehouse = v; }
        else if (a == "--year") { if (!next(request.options.year)) return usage(); }
        else if (a == "--month") { if (!next(v)) return usage(); request.options.month = v; }
        else if (a == "--repeat") {
            bool ok = false;
            // The comma stores the number first and then tests ok, so text that is no integer ends
            // in the usage. Zero and negative numbers pass here and are refused after the loop,
            // where repeat must be at least 1.
            if (!next(v) || (repeat = v.toInt(&ok), !ok)) return usage();
        }
        else if (a == "--timeout") {
            bool ok = false;
            // The sign is looked at only after the conversion succeeded: "abc" fails on ok, "-5"
            // on the comparison, and "0" is accepted as a limit of its own.
            if (!next(v) || (timeout = v.toInt(&ok), !ok) || *timeout < 0) return usage();
        }
        else if (a == "--all") request.options.all = true;
        else if (a == "--find") { if (!next(v)) return usage(); find = v; }
        else if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
        else if (a == "--version") { std::printf("orlimar-report %s\n", ORLIMAR_VERSION); return 0; }
        else if (a.startsWith("--")) return usage();
        else positional << a;
    }
    // A month that was typed is checked before any connection is opened, and the reason is printed
    // above the usage.
    if (request.options.month)
        if (const std::optional<QString> problem = inquiries::typedMonthProblem(*request.options.month)) {
            report::printUtf8(stderr, QStringLiteral("orlimar-report: ") + *problem + QLatin1Char('\n'));
            return usage();
        }
    if (find) {
        // The search takes no product or inquiry, so any leftover word is an error. The format is
        // tested here as well because the option loop accepts any text for it.
        if (!positional.isEmpty() || !QStringList{"text", "csv", "json"}.contains(format)) return usage();
        return findProducts(settingsDir, format, *find);
    }
    const QStringList& names = report::inquiryNames();
    // Two words are the least that make a run: one product and the inquiry after it.
    if (positional.size() < 2 || repeat < 1 || !QStringList{"text", "csv", "json"}.contains(format)) return usage();
    // Taking the inquiry off the end leaves only products in the list, so this has to come before
    // the list is used under the name products.
    const QString inquiry = positional.takeLast();
    if (inquiry != QLatin1String("all") && !names.contains(inquiry)) return usage();
    const QStringList inquiries = inquiry == QLatin1String("all") ? names : QStringList{inquiry};
    const QStringList& products = positional;
    // Widening repeat first makes the whole product 64-bit, so a large --repeat does not overflow
    // an int. One product with one inquiry and --repeat 1 gives 1, which is a single run without
    // headings.
    const bool severalRuns = qint64(repeat) * products.size() * inquiries.size() > 1;

    const QString connections = QDir(settingsDir).filePath(settings::kConnectionsFile);
    if (!engine.notice.isEmpty()) report::printUtf8(stderr, engine.notice + QLatin1Char('\n'));
    const QString warning = db::looseConnectionsFileWarning(connections);
    if (!warning.isEmpty()) report::printUtf8(stderr, warning + QLatin1Char('\n'));
    // The settings dataset file matters to the summary alone: without it
    // the summary fails with the window's message and the rest runs.
    const settings::Flags flags = settings::readFlags(settingsDir);
    if (flags.costControlNotice) report::printUtf8(stderr, *flags.costControlNotice + QLatin1Char('\n'));
    // One connection for every run. A run that fails does not stop the
    // others, unless it left no connection: the next would only wait for the
    // same server again.
    db::Session session(connections);
    // The command line wins over the connections file. The watchdog watches the session that all
    // runs share, so it is made once, before the loop.
    report::AnswerWatchdog watchdog(session, timeout.value_or(db::ConnectionSettings::queryTimeoutOf(connections)));
    report::RunPrinter printer(format, severalRuns);
    report::KeyNotes keyNotes;
    bool failed = false;
    const qint64 runs = qint64(repeat) * products.size() * inquiries.size();
    for (qint64 i = 0; i < runs; ++i) {
        // One counter walks through three levels: inquiries fastest, then products, then repeats.
        // With products A and B, 3 inquiries and --repeat 2 there are 12 runs: i = 4 gives product
        // 4 / 3 = 1 (B) and inquiry 4 % 3 = 1, while i = 7 gives 2 % 2 = 0, so A again in the
        // second round.
        request.product = products[(i / inquiries.size()) % products.size()];
        request.inquiry = inquiries[i % inquiries.size()];
        session.beginRun();
        try {
            printer.result(request, report::runInquiry(session, flags, request, QDate::currentDate()));
            // The note is asked for once the result has been printed, and goes to stderr so that
            // it does not mix with the csv or json of the results.
            if (const QString note = keyNotes.askByIdNote(session, request); !note.isEmpty())
                report::printUtf8(stderr, note + QLatin1Char('\n'));
            session.endRun();
        } catch (const inquiries::CostWithheld& e) {
            // Asked for by name it is a failure; as part of "all" it is left out.
            printer.withheld(request, e.message());
            // With "all", a withheld inquiry alone leaves the exit code at 0.
            if (inquiry != QLatin1String("all")) failed = true;
        } catch (const std::exception& e) {
            // A signal is ending the program: the error is its own connection closing.
            if (db::endingBySignal()) db::awaitEndBySignal();
            session.endRun();
            failed = true;
            // Tested before the connection is, because a cancelled run can leave the session
            // connected and the loop would then go on to the next run.
            if (watchdog.fired()) {  // the server answered the cancel; the rest would only wait again
                printer.error(request, watchdog.message());
                break;
            }
            QString message = errorText(e);
            // Not found by a key that is another product's barcode: say whose.
            const auto* notFound = dynamic_cast<const inquiries::ProductNotFound*>(&e);
            // The cast gives null for every other kind of error, so only a product that was not
            // found leads to the extra question. That question needs the database, hence the test
            // of the connection.
            if (notFound && session.isConnected()) {
                // This already runs inside a handler, so an exception from here would leave main;
                // catching it keeps the message of the run itself.
                try {
                    if (const QString note = keyNotes.askByIdNote(session, request); !note.isEmpty())
                        message = settings::errorBoxText(notFound->message() + QStringLiteral("（%1）").arg(note));
                } catch (const std::exception&) {
                    // the message the run gave is said alone
                }
            }
            printer.error(request, message);
            // Comes after the error is printed, so the run that lost the connection is still
            // reported.
            if (!session.isConnected()) break;
        }
    }
    // Reached after a break as well, so the output is completed even when runs were left out.
    printer.finish();
    return failed ? 1 : 0;
}
