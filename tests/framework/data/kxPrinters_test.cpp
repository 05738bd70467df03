/*
 * Tests raw printing and the opening of the cash drawer against a fake printer system, then the
 * CUPS layer against small shell scripts. The fixture installs the fake and a message presenter in
 * place of the current ones, so jobs and warnings land in its vectors, and puts both back
 * afterwards. The current printer is shared state as well: an empty name means the default
 * printer, and it is cleared before and after a test.
 */
#include "framework/data/kxPrinters.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TJob {
    QString printer;
    QByteArray bytes;
    QString name;
};

// The printers of a test.
class FakePrinters : public TkxPrinterSystem {
public:
    QStringList names{QStringLiteral("Oficina"), QStringLiteral("Tickets"), QStringLiteral("Etiquetas")};
    QString defaultPrinter = QStringLiteral("Oficina");
    QStringList printing;
    bool failSend = false;
    // Not owned. It points at the fixture's vector and must be set before the first SendRaw, which
    // uses it unchecked.
    std::vector<TJob>* jobs = nullptr;

    QStringList PrinterNames() override { return names; }
    QString DefaultPrinter() override { return defaultPrinter; }
    bool IsPrinting(const QString& printer) override { return printing.contains(printer); }
    void SendRaw(const QString& printer, const QByteArray& bytes, const QString& jobName) override
    {
        // Thrown before the job is recorded, so a failed send leaves jobs as it was.
        if (failSend) throw EkxException(QStringLiteral("fallo"));
        jobs->push_back({printer, bytes, jobName});
    }
};

class PrintersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakePrinters>();
        fake->jobs = &jobs;
        // Taken before the move hands over ownership; it stays usable until TearDown puts the
        // saved system back.
        printers = fake.get();
        m_saved = SetPrinterSystem(std::move(fake));
        // The presenter captures this, so it must be replaced before the fixture is destroyed.
        m_savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages.push_back(r);
            return mrOk;
        });
        SetCurrentPrinterName(QString());
    }
    void TearDown() override
    {
        SetPrinterSystem(std::move(m_saved));
        SetMessagePresenter(m_savedPresenter);
        SetCurrentPrinterName(QString());
    }

    FakePrinters* printers = nullptr;
    std::vector<TJob> jobs;
    std::vector<TkxMessageRequest> messages;

private:
    std::unique_ptr<TkxPrinterSystem> m_saved;
    TkxMessagePresenter m_savedPresenter;
};

} // namespace

TEST(kxPrinters, DrawerCommandBytes)
{
    // The length is given because the third byte is zero: without it the array would end after two
    // bytes.
    const QByteArray expected{"\x1b" "p" "\x00" "\x64" "\xfa", 5};
    EXPECT_EQ(CashDrawerCommand(), expected);
    const QByteArray command = CashDrawerCommand();
    // Read as unsigned, since the last byte, 0xfa, would come out as -6 instead of 250 where char
    // is signed.
    const auto* b = reinterpret_cast<const unsigned char*>(command.constData());
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3], b[4]}), (std::vector<int>{27, 112, 0, 100, 250}));
}

TEST_F(PrintersTest, NamesAndPositions)
{
    QStringList list;
    GetPrinterNames(list);
    EXPECT_EQ(list, printers->names);
    EXPECT_EQ(PrinterIndexOf(QStringLiteral("Tickets")), 1);
    // The search ignores case, yet the position leads back to the name as installed.
    EXPECT_EQ(PrinterIndexOf(QStringLiteral("tickets")), 1);
    EXPECT_EQ(PrinterIndexOf(QStringLiteral("Nada")), -1);
    EXPECT_EQ(PrinterNameAt(2), QStringLiteral("Etiquetas"));
    EXPECT_EQ(PrinterNameAt(3), QString()); // index equal to the count
    EXPECT_EQ(PrinterNameAt(-1), QString());
}

TEST_F(PrintersTest, DrawerOpensOnItsPrinterAndTheCurrentPrinterStays)
{
    SetCurrentPrinterName(QStringLiteral("Etiquetas"));
    EXPECT_TRUE(OpenCashDrawer(QStringLiteral("TICKETS")));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, QStringLiteral("Tickets")); // the installed name
    EXPECT_EQ(jobs[0].bytes, QByteArray("\x1b\x70\x00\x64\xfa", 5));
    EXPECT_TRUE(jobs[0].name.endsWith(QStringLiteral(" - Abrir Cajón")));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Etiquetas"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrintersTest, UnknownPrinterIsRefusedAndNothingGoesToTheDefault)
{
    SetCurrentPrinterName(QString()); // the default printer
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("Caja 2")));
    EXPECT_TRUE(jobs.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, QStringLiteral("No se encuentra la impresora del cajón: Caja 2"));
    EXPECT_EQ(messages[0].kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(CurrentPrinterName(), QString());
    // A later job still goes to the default printer.
    PrintRaw("x", QStringLiteral("j"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, QStringLiteral("Oficina"));
}

TEST_F(PrintersTest, BusyPrinterGetsNothingAndNothingIsShown)
{
    // Unlike an unknown printer, a busy one gives no warning: the false result is the sole sign
    // that the drawer stayed shut.
    printers->printing << QStringLiteral("Tickets");
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("Tickets")));
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrintersTest, PrinterFailuresAreSwallowedAndTheCurrentPrinterComesBack)
{
    // SendRaw now throws; OpenCashDrawer must turn that into false and still restore the current
    // printer on the way out.
    printers->failSend = true;
    SetCurrentPrinterName(QStringLiteral("Oficina"));
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("Tickets")));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Oficina"));
}

TEST_F(PrintersTest, RawJobsGoToTheCurrentPrinterAndAreSmall)
{
    SetCurrentPrinterName(QStringLiteral("Etiquetas"));
    PrintRaw(QByteArray(256, 'a'), QStringLiteral("largo"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, QStringLiteral("Etiquetas"));
    // The limit is 256 bytes inclusive. PrintRaw lets its exception reach the caller, where
    // OpenCashDrawer returns false.
    EXPECT_THROW(PrintRaw(QByteArray(257, 'a'), QStringLiteral("largo")), EkxException);
    // With no current printer and no default there is nowhere to send the job, so PrintRaw throws.
    printers->defaultPrinter.clear();
    SetCurrentPrinterName(QString());
    EXPECT_THROW(PrintRaw("x", QStringLiteral("j")), EkxException);
}

// The system's queue through stand-ins of lp and lpstat that record what
// they were given.
TEST(kxPrinters, CupsLayerRunsLpWithAnArgumentList)
{
    QTemporaryDir dir;
    // Writes an executable script into the folder. Opening for writing truncates, so a second call
    // with the same name replaces the earlier script; closing puts the buffered text on disk
    // before it is run.
    auto script = [&](const char* name, const QByteArray& body) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Arguments are recorded with a zero byte after each, so one that contains spaces can still be
    // told from several. The script finds its own folder through $0, whatever the working
    // directory.
    const QByteArray record = "d=$(dirname \"$0\")\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$d/args\"\n";
    script("lp", record + "cat > \"$d/data\"\n");
    // The answer depends on the first option: -e lists the names, -d tells the default and -p the
    // state of one printer, where "now printing" is what marks it as busy.
    script("lpstat", "case \"$1\" in\n"
                     "-e) printf 'Oficina\\nTickets\\n' ;;\n"
                     "-d) echo 'system default destination: Oficina' ;;\n"
                     "-p) if [ \"$2\" = Tickets ]; then echo 'printer Tickets now printing Tickets-3.  enabled since x';"
                     " else echo \"printer $2 is idle.  enabled since x\"; fi ;;\n"
                     "esac\n");
    TkxCupsPrinterSystem cups(dir.path());
    EXPECT_EQ(cups.PrinterNames(), (QStringList{"Oficina", "Tickets"}));
    EXPECT_EQ(cups.DefaultPrinter(), QStringLiteral("Oficina"));
    EXPECT_TRUE(cups.IsPrinting(QStringLiteral("Tickets")));
    EXPECT_FALSE(cups.IsPrinting(QStringLiteral("Oficina")));

    // The semicolon and spaces in the title would split it if a shell read the command; below it
    // has to arrive as one argument.
    cups.SendRaw(QStringLiteral("Tickets"), CashDrawerCommand(), QStringLiteral("prog; rm -rf x - Abrir Cajón"));
    QFile args(dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    QStringList recorded;
    // The closing zero byte leaves an empty last piece, dropped here.
    for (const QByteArray& a : args.readAll().split('\0'))
        if (!a.isEmpty()) recorded << QString::fromUtf8(a);
    EXPECT_EQ(recorded, (QStringList{"-dTickets", "-s", "-o", "raw", "-t", "prog; rm -rf x - Abrir Cajón"}));
    QFile data(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    // The job's bytes travel through standard input, where the zero byte among them survives.
    EXPECT_EQ(data.readAll(), CashDrawerCommand());

    // Replaces the first lp for the same cups object: an exit status of 1 must surface as an
    // exception.
    script("lp", "echo 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    EXPECT_THROW(cups.SendRaw(QStringLiteral("Nada"), "x", QStringLiteral("j")), EkxException);
}
