/*
 * Turns the status of a failed Firebird call into text for people and codes for the program;
 * connectionGone() then reads those codes to tell a lost connection from other errors.
 */
#include "db/firebird_api.h"

#include "db/big5.h"

#include <ibase.h>

namespace db::fb {

Firebird::IMaster* master() { return Firebird::fb_get_master_interface(); }
Firebird::IUtil* util() { return master()->getUtilInterface(); }

QString messageOf(const Firebird::IStatus* status) {
    char buf[2048];
    // One byte is held back from formatStatus for the terminator, so a message too long for the
    // buffer is cut.
    const unsigned n = util()->formatStatus(buf, sizeof buf - 1, const_cast<Firebird::IStatus*>(status));
    buf[n < sizeof buf ? n : sizeof buf - 1] = '\0';
    // Server messages may quote stored texts, which are Big5.
    QString text = fromBig5(QByteArray(buf)).trimmed();
    // The engine starts each follow-up line with a dash: "a\n-b" becomes "a\nb".
    text.replace(QStringLiteral("\n-"), QStringLiteral("\n"));
    return text.startsWith('-') ? text.mid(1) : text;
}

EngineStatus engineStatusOf(const Firebird::IStatus* status) {
    EngineStatus out;
    const ISC_STATUS* v = const_cast<Firebird::IStatus*>(status)->getErrors();
    // The vector is a run of clusters, a tag and its value; isc_arg_cstring alone takes three
    // slots (tag, length, pointer). A wrong step would read values as tags.
    for (int i = 0; v[i] != isc_arg_end && i < 60; i += (v[i] == isc_arg_cstring ? 3 : 2)) {
        switch (v[i]) {
        case isc_arg_gds: out.codes.push_back(long(v[i + 1])); break;
        case isc_arg_number: out.numbers.push_back(long(v[i + 1])); break;
        case isc_arg_unix:
            // The first nonzero errno is kept.
            if (out.systemError == 0) out.systemError = int(v[i + 1]);
            break;
        default: break;
        }
    }
    return out;
}

bool isConnectionLost(const EngineStatus& status) { return status.connectionGone(); }

}  // namespace db::fb

namespace db {

bool EngineStatus::connectionGone() const {
    for (const long code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
                            isc_shutdown, isc_att_shutdown})
        if (has(code)) return true;
    return false;
}

}  // namespace db
