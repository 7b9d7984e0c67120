// The settings file holds the database accounts' passwords: only its owner
// may read or write it, however it was created before.
#include "core/settings.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xFFFF;
    return st.st_mode & 07777;
}

QString settingsPath() { return QSettings(QStringLiteral("Corvina"), QStringLiteral("Corvina")).fileName(); }

// The names of the files in a folder whose mode or owner changed while it was watched.
class ModeChangeWatch {
public:
    explicit ModeChangeWatch(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_ATTRIB);
    }
    ~ModeChangeWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }

    QStringList changed()
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        ssize_t got = 0;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
    int watch_ = -1;
};

class SettingsFileTest : public ProgramTest {};

TEST_F(SettingsFileTest, WrittenForItsOwnerOnly)
{
    const QString path = settingsPath();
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

TEST_F(SettingsFileTest, FirstFileOfAFreshFolderIsNeverOpenToOthers)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString ownHome = QFileInfo(QFileInfo(settingsPath()).absolutePath()).absolutePath();
    const auto backHome = qScopeGuard([&] { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ownHome); });

    // A folder that is there but empty: the file appears at 0600 under its
    // name and no mode is changed afterwards, so nobody else ever could
    // have read it.
    const QString folder = base.filePath(QStringLiteral("empty/Corvina"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base.filePath(QStringLiteral("empty")));
    ASSERT_EQ(settingsPath(), folder + QStringLiteral("/Corvina.conf"));
    ModeChangeWatch watch(folder);
    ASSERT_TRUE(watch.watching());
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("NetworkPassword"), QStringLiteral("s3cret"));
    EXPECT_EQ(modeOf(settingsPath()), 0600u);
    EXPECT_FALSE(watch.changed().contains(QStringLiteral("Corvina.conf")));
    EXPECT_EQ(settings::value(QStringLiteral("Connection"), QStringLiteral("NetworkPassword")).toStdString(), "s3cret");

    // No folder at all: it is made for its owner only too.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base.filePath(QStringLiteral("none/config")));
    settings::setLastUserName(QStringLiteral("clerk"));
    const QString made = settingsPath();
    ASSERT_TRUE(made.startsWith(base.filePath(QStringLiteral("none/config/"))));
    EXPECT_EQ(modeOf(made), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(made).absolutePath()), 0700u);
    EXPECT_EQ(settings::lastUserName().toStdString(), "clerk");
}

}  // namespace
