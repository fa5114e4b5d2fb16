/*
 * Walks the script once, character by character, gathering text in current until the terminator in
 * force is met, then trims it and keeps, obeys or skips it. Quoted text and comments are
 * recognised before the terminator, so a semicolon inside them ends nothing.
 */
#include "support/sql_script.h"

#include <QRegularExpression>

namespace testsupport {
namespace {

bool isSkippedCommand(const QString& statement) {
    static const QRegularExpression skipped(
        QStringLiteral(R"(^(COMMIT(\s+WORK)?|SET\s+SQL\s+DIALECT\b.*|SET\s+NAMES\b.*|SET\s+AUTODDL\b.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return skipped.match(statement).hasMatch();
}

}  // namespace

QStringList splitSqlScript(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;

    const auto endStatement = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty()) return;
        // SET TERM is itself ended by the old terminator: "SET TERM ^ ;" leaves "SET TERM ^" here,
        // and ^ counts from then on.
        if (const auto m = setTerm.match(statement); m.hasMatch()) {
            terminator = m.captured(1);
            return;
        }
        if (!isSkippedCommand(statement)) statements.append(statement);
    };

    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"') {
            // A doubled quote needs no special case: 'it''s' is copied as two quoted runs.
            const qsizetype close = script.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            current += script.mid(i, end - i);
            i = end;
        } else if (c == u'-' && next == u'-') {
            const qsizetype eol = script.indexOf(u'\n', i);
            i = eol < 0 ? n : eol;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = script.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            // The space keeps the words on both sides apart.
            current += u' ';
        } else if (QStringView(script).sliced(i).startsWith(terminator)) {
            i += terminator.size();
            endStatement();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may lack its terminator.
    endStatement();
    return statements;
}

}  // namespace testsupport
