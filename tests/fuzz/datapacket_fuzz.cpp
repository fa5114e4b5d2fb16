// Build (from the repository root): clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC -Isrc $(pkg-config --cflags Qt6Core) tests/fuzz/datapacket_fuzz.cpp src/db/datapacket.cpp src/db/big5.cpp src/db/format.cpp $(pkg-config --libs Qt6Core) -o /tmp/datapacket_fuzz; run: mkdir -p /tmp/dp-work && /tmp/datapacket_fuzz -max_total_time=60 /tmp/dp-work tests/fuzz/corpus/datapacket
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
