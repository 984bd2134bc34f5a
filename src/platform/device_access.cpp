/*
 * Works out why this process may not read and write a device file, and gathers the facts for a
 * caller to put into words. deniedAccess goes on only when access() refuses with EACCES. It then
 * stats the file and fills a DeviceAccess from the passwd and group databases, falling back to
 * numbers for ids that have no entry. On systems other than Unix it always reports nothing.
 */
#include "platform/device_access.h"

#include <vector>

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelm {

#ifdef Q_OS_UNIX
namespace {

// The passwd entry of `uid`: its name and primary group.
bool userEntry(uid_t uid, QString* name, gid_t* primary)
{
    // sysconf gives -1 when the system sets no limit; the buffer then falls back to 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, or a uid with no entry, leaves the number as the name, so the caller always
    // has something to show.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        *name = QString::number(uid);
        return false;
    }
    *name = QString::fromLocal8Bit(found->pw_name);
    if (primary)
        *primary = found->pw_gid;
    return true;
}

QString groupName(gid_t gid)
{
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString::number(gid);
    return QString::fromLocal8Bit(found->gr_name);
}

bool sessionHas(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

// Whether the system's group list makes `user` a member of `gid`, whatever
// this process was started with.
bool listedIn(const QString& user, gid_t primary, gid_t gid)
{
    if (primary == gid)
        return true;
    const QByteArray name = user.toLocal8Bit();
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When 64 slots are too few, getgrouplist returns -1 and sets count to the number needed, so
    // the list is grown once and asked again.
    if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

} // namespace
#endif

std::optional<DeviceAccess> deniedAccess(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray file = QFile::encodeName(path);
    // Access that is granted, or refused for another reason such as a missing file, leaves nothing
    // to explain.
    if (::access(file.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return std::nullopt;
    struct stat device {};
    if (::stat(file.constData(), &device) != 0)
        return std::nullopt;
    DeviceAccess a;
    a.path = path;
    gid_t primary = static_cast<gid_t>(-1);
    const bool known = userEntry(::getuid(), &a.user, &primary);
    userEntry(device.st_uid, &a.owner, nullptr);
    a.group = groupName(device.st_gid);
    a.groupMayOpen = (device.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    a.groupIsRoot = device.st_gid == 0;
    // A user with no passwd entry has no primary group to start the list from, so membership is
    // taken as false.
    a.userInGroup = known && listedIn(a.user, primary, device.st_gid);
    // userInGroup reads the system's list, while groupInSession reads the credentials this process
    // holds: a user just added to the group has the first but not yet the second.
    a.groupInSession = sessionHas(device.st_gid);
    return a;
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

} // namespace quelm
