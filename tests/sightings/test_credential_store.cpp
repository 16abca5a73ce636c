// The secure credential store on the system's keyring, run inside a private session bus with
// an unlocked test keyring (the test runner starts both).
#include "platform/CredentialStore.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QtTest>
#include <optional>

using platform::CredentialResult;

namespace {

// Runs one operation of the system store and waits for its answer on the event loop.
template <typename Op> std::optional<CredentialResult> await(Op op) {
    std::optional<CredentialResult> out;
    auto handle = op([&out](const CredentialResult& r) { out = r; });
    if (!QTest::qWaitFor([&out] { return out.has_value(); }, 20000)) {
        CredentialResult timedOut;
        timedOut.errorMessage = "no answer";
        return timedOut;
    }
    return out;
}

} // namespace

class TestCredentialStore : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    std::unique_ptr<platform::CredentialStore> store;

private slots:
    void init() {
        scratch = testsupport::startPlatform();
        store = platform::makeQtCredentialStore();
    }

    void writeReadReplaceRemove() {
        auto& s = *store;
        const QString account = "test.account";
        auto missing = await([&](auto cb) { return s.read(account, cb); });
        QVERIFY(missing && !missing->ok && missing->notFound);

        auto wrote = await([&](auto cb) { return s.write(account, "first sécret", cb); });
        QVERIFY2(wrote && wrote->ok, qPrintable(wrote ? wrote->errorMessage : QString()));
        auto read = await([&](auto cb) { return s.read(account, cb); });
        QVERIFY(read && read->ok);
        QCOMPARE(read->secret, QString("first sécret"));

        QVERIFY(await([&](auto cb) { return s.write(account, "second", cb); })->ok);
        QCOMPARE(await([&](auto cb) { return s.read(account, cb); })->secret, QString("second"));
        // Another account keeps its own secret.
        QVERIFY(await([&](auto cb) { return s.write("other.account", "other", cb); })->ok);
        QCOMPARE(await([&](auto cb) { return s.read(account, cb); })->secret, QString("second"));

        QVERIFY(await([&](auto cb) { return s.remove(account, cb); })->ok);
        QVERIFY(await([&](auto cb) { return s.read(account, cb); })->notFound);
        // Removing what is not there succeeds; the other account stays.
        QVERIFY(await([&](auto cb) { return s.remove(account, cb); })->ok);
        QCOMPARE(await([&](auto cb) { return s.read("other.account", cb); })->secret, QString("other"));
    }

    void secretSitsInTheKeyringNotInAFile() {
        QVERIFY(await([&](auto cb) { return store->write("file.check", "needle-7731", cb); })->ok);
        QProcess grep;
        grep.start("grep", {"-r", "-l", "needle-7731", qEnvironmentVariable("HOME"), scratch->dir.path()});
        QVERIFY(grep.waitForFinished(20000));
        QCOMPARE(grep.readAllStandardOutput(), QByteArray());
        QVERIFY(await([&](auto cb) { return store->remove("file.check", cb); })->ok);
    }

    void droppedHandleDeliversNothing() {
        bool called = false;
        {
            auto h = store->write("drop.check", "x", [&](const CredentialResult&) { called = true; });
        }
        // The job still runs to its end; its answer is dropped. The read runs after it.
        auto read = await([&](auto cb) { return store->read("drop.check", cb); });
        QVERIFY2(read->ok, qPrintable(read->errorMessage));
        QCOMPARE(read->secret, QString("x"));
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestCredentialStore)
#include "test_credential_store.moc"
