/*
 * Wraps QTemporaryDir so that a folder that cannot be created throws in the constructor; an object
 * that exists therefore had its folder made.
 */
#include "support/temp_dir.h"

#include <QDir>

#include <stdexcept>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/orlimar-test-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder: " + dir_.errorString().toStdString());
}

TempDir::~TempDir() = default;

QString TempDir::path() const { return dir_.path(); }

QString TempDir::file(const QString& name) const { return dir_.filePath(name); }

}  // namespace testsupport
