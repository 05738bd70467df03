/*
 * Checks how the session kind, the client name and the station's own name follow from the
 * environment. EnvVar changes a variable for one scope and puts the old state back at its end. The
 * session answers must follow each change of the variables, while the name must not.
 */
#include "framework/data/UTWSInfo.h"

#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

// Sets (or, with nullptr, removes) an environment variable for one scope.
class EnvVar {
public:
    // The old state is read in the initialisers, before Set overwrites it. m_had keeps a variable
    // set to empty text apart from an unset one.
    EnvVar(const char* name, const char* value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        Set(value);
    }
    ~EnvVar() { m_had ? (void)qputenv(m_name, m_old) : (void)qunsetenv(m_name); }
    void Set(const char* value) { value ? (void)qputenv(m_name, value) : (void)qunsetenv(m_name); }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(WorkStationInfo, RemoteClientComesFromTheSessionEnvironment)
{
    struct Case {
        const char* ssh;
        const char* display;
        bool remote;
        const char* client;
    };
    // The client is the first word of SSH_CONNECTION, or else the part of DISPLAY before its
    // colon. An empty SSH_CONNECTION counts as unset, and a DISPLAY without a host, such as ":0",
    // is local.
    const Case cases[] = {
        {"192.168.1.20 52311 10.0.0.5 22", nullptr, true, "192.168.1.20"},
        {"fe80::1 52311 fe80::2 22", "localhost:10.0", true, "fe80::1"}, // SSH tells more than its forwarded display
        {nullptr, "pc12:0", true, "pc12"},
        {nullptr, "pc12.oficina:10.0", true, "pc12.oficina"},
        {nullptr, ":0", false, ""},
        {nullptr, nullptr, false, ""},
        {"", ":1", false, ""},
    };
    EnvVar ssh("SSH_CONNECTION", nullptr), display("DISPLAY", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ssh ? c.ssh : "-") << " / " << (c.display ? c.display : "-"));
        ssh.Set(c.ssh);
        display.Set(c.display);
        EXPECT_EQ(TWorkStationInfo::IsRemoteSession(), c.remote);
        EXPECT_EQ(TWorkStationInfo::GetTerminalClientName(), QString::fromLatin1(c.client));
    }
}

TEST(WorkStationInfo, NameIsTheHostNameInCapitalsAndStaysTheSame)
{
    EnvVar ssh("SSH_CONNECTION", nullptr), display("DISPLAY", ":0");
    const QString name = TWorkStationInfo::GetName();
    EXPECT_EQ(name, QSysInfo::machineHostName().left(15).toUpper());
    // Known once for the life of the program.
    display.Set("pc12:0");
    EXPECT_EQ(TWorkStationInfo::GetName(), name);
}
