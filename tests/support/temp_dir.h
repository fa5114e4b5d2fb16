#pragma once
// A fresh folder under the system temp folder, removed with everything in it
// when the object goes away.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    QString path() const;
    QString file(const QString& name) const;  // path() + "/" + name

private:
    QTemporaryDir dir_;
};

}  // namespace testsupport
