/*
 * Exercises BridgeCertificates::loadOrCreate against real files in a temporary folder and lets the
 * openssl command line judge the result independently. The helpers run shell commands, verify the
 * chain for a host, recompute the key pin and read file modes and contents. The tests cover a
 * first use, repeated uses of one folder whose state carries over from step to step, and a folder
 * path that is a symbolic link. They need bash, openssl and base64 on the path.
 */
#include <platform/web/BridgeCertificates.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::web::BridgeCertificates;

namespace {

const QStringList kHosts{QStringLiteral("www.solvarkin.test"), QStringLiteral("valuta.solvarkin.test")};

// Standard error is appended to standard output, so a failed command's message shows up in the
// test output. Trimming drops the final newline, which lets callers test for a suffix such as ":
// OK" or compare a whole line.
QString run(const QString &command)
{
    QProcess process;
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// openssl's own verdict on the chain for `host`.
QString verify(const BridgeCertificates &certificates, const QString &host)
{
    return run(QStringLiteral("openssl verify -purpose sslserver -verify_hostname %1 -CAfile '%2/authority.pem' '%3'")
                   .arg(host, certificates.folder, certificates.chainFile));
}

// The pin is the base64 of the SHA-256 over the DER-encoded public key, so 32 hash bytes give 44
// characters. It depends on the key alone: a certificate reissued for the same key keeps its pin.
QByteArray pinByOpenssl(const BridgeCertificates &certificates)
{
    return run(QStringLiteral("openssl x509 -in '%1' -pubkey -noout | openssl pkey -pubin -outform der"
                              " | openssl dgst -sha256 -binary | base64")
                   .arg(certificates.chainFile))
        .toLatin1();
}

int modeOf(const QString &path)
{
    // lstat does not follow a symbolic link, so a link in place of a file would report its own
    // mode. -1 stands for a path that cannot be examined and matches no expected mode.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(BridgeCertificates, FirstUseMakesPrivateFilesThatVerifyForEveryHostAndPinsTheServerKey)
{
    QTemporaryDir dir;
    // Under mask 022 a file created with 0666 ends up as 0644, so the 0600 and 0700 expected below
    // cannot come from a strict mask in the environment. The mask is process-wide, hence restored
    // before the first assertion that could leave the test.
    const mode_t previousMask = ::umask(022);
    QString error;
    const auto certificates = BridgeCertificates::loadOrCreate(dir.filePath(QStringLiteral("bridge")), kHosts, &error);
    ::umask(previousMask);
    ASSERT_TRUE(certificates) << error.toStdString();

    EXPECT_EQ(modeOf(certificates->folder), 0700);
    const QStringList files = QDir(certificates->folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 4) << files.join(' ').toStdString();   // no temporary file left behind
    for (const QString &file : files)
        EXPECT_EQ(modeOf(QDir(certificates->folder).filePath(file)), 0600) << file.toStdString();

    for (const QString &host : kHosts)
        EXPECT_TRUE(verify(*certificates, host).endsWith(QLatin1String(": OK"))) << verify(*certificates, host).toStdString();
    // The authority may sign for the intercepted hosts only.
    EXPECT_FALSE(verify(*certificates, QStringLiteral("www.example.com")).endsWith(QLatin1String(": OK")));
    EXPECT_EQ(certificates->spkiPin, pinByOpenssl(*certificates));
}

TEST(BridgeCertificates, LaterUseKeepsTheKeyAndRenewsWhatNoLongerFits)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("bridge"));
    const auto first = BridgeCertificates::loadOrCreate(folder, kHosts);
    ASSERT_TRUE(first);
    const QByteArray chain = contentOf(first->chainFile);

    const auto again = BridgeCertificates::loadOrCreate(folder, kHosts);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->spkiPin, first->spkiPin);
    // Identical bytes show that the chain was reused, not issued again for the same key.
    EXPECT_EQ(contentOf(again->chainFile), chain);

    // A host added by a new build: the certificate (and the authority's constraints) follow, the key stays.
    const QStringList moreHosts = kHosts + QStringList{QStringLiteral("ny.solvarkin.test")};
    const auto widened = BridgeCertificates::loadOrCreate(folder, moreHosts);
    ASSERT_TRUE(widened);
    EXPECT_EQ(widened->spkiPin, first->spkiPin);
    EXPECT_TRUE(verify(*widened, QStringLiteral("ny.solvarkin.test")).endsWith(QLatin1String(": OK")));

    // A damaged certificate file is replaced.
    QFile damaged(widened->chainFile);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("-----BEGIN CERTIFICATE-----\nnonsense\n");
    // Closing flushes the buffered text to disk before loadOrCreate reads the file.
    damaged.close();
    const auto repaired = BridgeCertificates::loadOrCreate(folder, moreHosts);
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->spkiPin, first->spkiPin);
    EXPECT_TRUE(verify(*repaired, QStringLiteral("www.solvarkin.test")).endsWith(QLatin1String(": OK")));

    // Without its key, a new key (and pin) is made.
    ASSERT_TRUE(QFile::remove(repaired->keyFile));
    const auto rekeyed = BridgeCertificates::loadOrCreate(folder, moreHosts);
    ASSERT_TRUE(rekeyed);
    EXPECT_NE(rekeyed->spkiPin, first->spkiPin);
    EXPECT_EQ(rekeyed->spkiPin, pinByOpenssl(*rekeyed));
}

TEST(BridgeCertificates, RefusesAFolderThatIsALink)
{
    QTemporaryDir dir;
    // The target must exist: with a dangling link, a refusal could merely mean that the folder was
    // unusable.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("bridge"))));
    QString error;
    EXPECT_FALSE(BridgeCertificates::loadOrCreate(dir.filePath(QStringLiteral("bridge")), kHosts, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());
}
