// The settings file holds the database accounts' passwords: only its owner
// may read or write it, however it was created before.
#include "core/settings.h"
#include "fixtures.h"

#include <QFile>
#include <QSettings>
#include <sys/stat.h>

namespace {

unsigned modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xFFFF;
    return st.st_mode & 07777;
}

class SettingsFileTest : public ProgramTest {};

TEST_F(SettingsFileTest, WrittenForItsOwnerOnly)
{
    const QString path = QSettings(QStringLiteral("Corvina"), QStringLiteral("Corvina")).fileName();
    ASSERT_TRUE(QFile::remove(path));
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("NetworkPassword"), QStringLiteral("s3cret"));
    EXPECT_EQ(modeOf(path), 0600u);

    // A file left readable by everyone is closed at the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    settings::setLastUserName(QStringLiteral("clerk"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(settings::value(QStringLiteral("Connection"), QStringLiteral("NetworkPassword")).toStdString(), "s3cret");
    EXPECT_EQ(settings::lastUserName().toStdString(), "clerk");
}

}  // namespace
