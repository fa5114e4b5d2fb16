// The data packet reader (Halvern.Dat) on arbitrary bytes. Built and run by
// tests/fuzz/CMakeLists.txt (scripts/test; bench/fuzz_long.sh for long runs).
#include "db/datapacket.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const db::DataPacket packet = db::readDataPacket(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));  // no copy: an overread hits the fuzzer's own buffer
        // Touch what was read, so a bad row shape shows up here.
        for (const auto& row : packet.rows)
            if (row.size() != packet.fields.size()) __builtin_trap();
        (void)packet.fieldIndex(QStringLiteral("Cost_Tax"));
    } catch (const db::Error&) {
        // A clear refusal is the expected answer to a damaged file.
    }
    return 0;
}
