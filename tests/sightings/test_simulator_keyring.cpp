// The simulator's keychain (scripts/with_keyring.sh): on a session that offers no usable
// Secret Service collection the credential store still writes, reads and removes, through a
// keyring of the simulator's own in its folder, kept from one run to the next; a session
// with an unlocked collection keeps the secret there. Each case runs this program as a
// client of the store under the wrapper, in an environment of its own.
#include "platform/services/CredentialStore.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <optional>

using platform::CredentialResult;

namespace {

// Client mode: "--client op..." with ops "write:ACCOUNT=SECRET", "read:ACCOUNT" and
// "remove:ACCOUNT"; prints one line per op: "ok", "ok SECRET", "notfound" or "error TEXT".
int runClient(const QStringList& ops) {
    auto scratch = testsupport::startPlatform();
    auto store = platform::makeQtCredentialStore();
    for (const QString& op : ops) {
        const QString verb = op.section(':', 0, 0), rest = op.section(':', 1);
        std::optional<CredentialResult> out;
        auto done = [&out](const CredentialResult& r) { out = r; };
        platform::CredentialHandle h;
        if (verb == "write")
            h = store->write(rest.section('=', 0, 0), rest.section('=', 1), done);
        else if (verb == "read")
            h = store->read(rest, done);
        else
            h = store->remove(rest, done);
        if (!QTest::qWaitFor([&out] { return out.has_value(); }, 20000))
            out = CredentialResult{false, false, {}, "no answer"};
        const QString line = out->ok ? (verb == "read" ? "ok " + out->secret : QString("ok"))
                             : out->notFound ? QString("notfound")
                                             : "error " + out->errorMessage;
        std::printf("%s\n", qPrintable(line));
    }
    return 0;
}

// A session bus whose keyring daemon runs: unlocked with a password, or started without one
// (no collection it could use without asking).
QString sessionWithKeyring(bool unlocked) {
    const QString daemon = unlocked ? "printf pw | gnome-keyring-daemon --unlock --components=secrets"
                                    : "gnome-keyring-daemon --start --components=secrets";
    return "dbus-run-session -- sh -c '" + daemon +
           " >/dev/null 2>&1; for i in $(seq 100); do dbus-send --session --print-reply "
           "--dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
           "string:org.freedesktop.secrets | grep -q true && break; sleep 0.05; done; exec \"$@\"' sh ";
}

} // namespace

class TestSimulatorKeyring : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Runs the client under the wrapper, inside `session` (a command prefix, or nothing).
    QStringList client(const QString& session, const QStringList& ops) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No session bus to start with, and no display a bus could be started on.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("DISPLAY");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(home.path() + "/run");
        QFile::setPermissions(home.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList quoted;
        for (const QString& op : ops)
            quoted << "'" + op + "'";
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("sh", {"-c", session + "'" + testsupport::sourceDir() + "/scripts/with_keyring.sh' '" +
                                 QCoreApplication::applicationFilePath() + "' --client " + quoted.join(' ')});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {"timed out"};
        }
        QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // A wrapper that gave up says why.
        if (p.exitCode() != 0)
            out << QString("exit %1: %2").arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()).trimmed());
        return out;
    }

    // Keyring files under dir, and whether any of them holds text in the clear.
    QStringList keyrings(const QString& dir, const QByteArray& text, bool* inClear) {
        QStringList found;
        QDirIterator it(dir, {"*.keyring"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            found << QDir(home.path()).relativeFilePath(f.fileName());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
                *inClear = true;
        }
        return found;
    }

private slots:
    void initTestCase() {
        // Without these every case would only see an empty answer.
        for (const char* tool : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(QString("%1 is missing: scripts/setup.sh installs scripts/packages.txt").arg(tool)));
    }
    void init() { QVERIFY(home.isValid()); }
    void cleanup() {
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
    }

    void storesWithoutAUsableSessionCollection_data() {
        QTest::addColumn<QString>("session");
        QTest::newRow("no session bus") << QString();
        QTest::newRow("session bus without a keyring") << QString("dbus-run-session -- ");
        QTest::newRow("session keyring not unlocked") << sessionWithKeyring(false);
    }
    void storesWithoutAUsableSessionCollection() {
        QFETCH(QString, session);
        const QString own = "data/Quillfern/Quillfern/keyring";
        QCOMPARE(client(session, {"read:acct", "write:acct=needle-5521", "read:acct"}),
                 QStringList({"notfound", "ok", "ok needle-5521"}));
        // The next run opens the same keyring: the secret is there, and goes.
        QCOMPARE(client(session, {"read:acct", "remove:acct", "read:acct", "remove:acct"}),
                 QStringList({"ok needle-5521", "ok", "notfound", "ok"}));

        bool inClear = false;
        QCOMPARE(keyrings(home.path(), "needle-5521", &inClear), QStringList({own + "/keyrings/login.keyring"}));
        QVERIFY(!inClear);
        QCOMPARE(QFile::permissions(home.path() + "/" + own) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QCOMPARE(QFile::permissions(home.path() + "/" + own + "/password") &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
    }

    void anUnlockedSessionCollectionIsUsed() {
        QCOMPARE(client(sessionWithKeyring(true), {"write:acct=needle-7340", "read:acct"}),
                 QStringList({"ok", "ok needle-7340"}));
        bool inClear = false;
        QCOMPARE(keyrings(home.path(), "needle-7340", &inClear), QStringList({"data/keyrings/login.keyring"}));
        QVERIFY(!inClear);
        QVERIFY(!QFile::exists(home.path() + "/data/Quillfern"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--client")
        return runClient(app.arguments().mid(2));
    TestSimulatorKeyring tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_simulator_keyring.moc"
