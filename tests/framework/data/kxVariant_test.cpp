// Values keep what was put in them, whatever the way their text was made,
// through copies, moves and changes to the string they came from.
#include "framework/data/kxVariant.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

struct TextCase {
    const char* Name;
    std::function<QString()> Make;
    QString Expected; // independent of the value type
    bool IsNull;
};

QString Long(int n, QChar c) { return QString(n, c); }

const TextCase kTexts[] = {
    {"null", [] { return QString(); }, QString(), true},
    {"empty", [] { return QString(QLatin1String("")); }, QString(QLatin1String("")), false},
    {"literal", [] { return QStringLiteral("Cliente ñ"); }, QString::fromUtf8("Cliente ñ"), false},
    {"utf8", [] { return QString::fromUtf8("Nota ñ€ 12"); }, QString::fromUtf8("Nota ñ€ 12"), false},
    // Removing from the front leaves the text further into its block.
    {"front removed", [] { QString s = QStringLiteral("0123456789abcdef"); s.detach(); s.remove(0, 10); return s; },
     QStringLiteral("abcdef"), false},
    {"far into its block", [] { QString s = Long(70000, u'x') + QStringLiteral("fin"); s.remove(0, 69998); return s; },
     QStringLiteral("xxfin"), false},
    {"long", [] { return Long(100000, u'é'); }, Long(100000, u'é'), false},
};

TEST(Variant, TextComesBackAsItWentIn)
{
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.Name);
        Variant v(c.Make());
        EXPECT_EQ(v.Type(), TVarType::String);
        EXPECT_EQ(v.ToString(), c.Expected);
        EXPECT_EQ(v.ToString().isNull(), c.IsNull);
        EXPECT_EQ(v.StringView().toString(), c.Expected);
        ASSERT_TRUE(v.AsStringPtr());
        EXPECT_EQ(*v.AsStringPtr(), c.Expected);

        Variant copy = v;
        Variant moved = std::move(copy);
        EXPECT_EQ(moved.ToString(), c.Expected);
        EXPECT_TRUE(moved == v);
        Variant assigned = Variant(1);
        assigned = v;
        EXPECT_EQ(assigned.ToString(), c.Expected);
    }
}

TEST(Variant, TextDoesNotFollowTheStringItCameFrom)
{
    QString source = QStringLiteral("Empresa");
    source.detach();
    Variant v(source);
    source[0] = u'X';
    source.append(QStringLiteral(" más"));
    EXPECT_EQ(v.ToString(), QStringLiteral("Empresa"));

    QString out = v.ToString();
    out[0] = u'Z';
    EXPECT_EQ(v.ToString(), QStringLiteral("Empresa"));
}

TEST(Variant, OtherTypesSurviveCopiesAndMoves)
{
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    const QByteArray blob("\x00\x01\xff", 3);
    const Variant values[] = {Variant(), Variant::Null(), Variant(true), Variant(int64_t(-9000000000LL)), Variant(2.5),
                              Variant(Money::FromUnits(-12345)), Variant(stamp), Variant(blob),
                              VarArrayOf({Variant(1), Variant(QStringLiteral("dos"))})};
    for (const Variant& v : values) {
        SCOPED_TRACE(Variant::TypeName(v.Type()));
        Variant copy(v);
        Variant moved(std::move(copy));
        EXPECT_EQ(moved.Type(), v.Type());
        Variant assigned(QStringLiteral("antes"));
        assigned = moved;
        EXPECT_EQ(assigned.Type(), v.Type());
        if (!v.IsEmpty()) {
            EXPECT_TRUE(assigned == v);
        }
    }
    EXPECT_EQ(*Variant(stamp).AsDateTimePtr(), stamp);
    EXPECT_EQ(Variant(stamp).ToDateTime(), stamp);
    EXPECT_EQ(*Variant(blob).AsBlobPtr(), blob);
    EXPECT_EQ(Variant(Money::FromUnits(-12345)).ToMoney().Units(), -12345);
    EXPECT_EQ(VarArrayOf({Variant(1), Variant(QStringLiteral("dos"))}).ToArray().at(1).ToString(), QStringLiteral("dos"));
    EXPECT_EQ(Variant(QStringLiteral("dos")).AsIntPtr(), nullptr);
}

TEST(Variant, TextsCompareByTheirCharacters)
{
    EXPECT_TRUE(Variant(QStringLiteral("abc")) == Variant(QString::fromUtf8("abc")));
    EXPECT_FALSE(Variant(QStringLiteral("abc")) == Variant(QStringLiteral("abd")));
    EXPECT_TRUE(Variant(QString()) == Variant(QLatin1String("")));
    EXPECT_LT(Variant::Compare(Variant(QStringLiteral("abc")), Variant(QStringLiteral("abd"))), 0);
    EXPECT_GT(Variant::Compare(Variant(QStringLiteral("b")), Variant(QStringLiteral("abd"))), 0);
    EXPECT_EQ(Variant::Compare(Variant(QStringLiteral("ABC")), Variant(QStringLiteral("abc")), true), 0);
}

// A date read back as text (an aggregate's date on SQLite) is the date it
// names in local time, in each form the drivers and the program write; a
// text that names no real date or time is none.
TEST(Variant, DateTextsGiveTheDateTheyName)
{
    const QDate dia(2026, 12, 1);
    const struct {
        const char* Text;
        QDateTime Expected; // invalid: a conversion error
    } cases[] = {
        {"2026-12-01", QDateTime(dia, QTime(0, 0))},
        {"2026-12-01 10:30", QDateTime(dia, QTime(10, 30))},
        {"2026-12-01 10:30:15", QDateTime(dia, QTime(10, 30, 15))},
        {"2026-12-01T10:30:15", QDateTime(dia, QTime(10, 30, 15))},
        {"2026-12-01 10:30:15.250", QDateTime(dia, QTime(10, 30, 15, 250))},
        {"2026-12-01T23:59:59.999", QDateTime(dia, QTime(23, 59, 59, 999))},
        {"  2026-12-01 10:30:15.007 ", QDateTime(dia, QTime(10, 30, 15, 7))},
        {"2024-02-29 00:00:00.000", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"01-12-2026 10:30:15", QDateTime(dia, QTime(10, 30, 15))},
        {"01-12-2026", QDateTime(dia, QTime(0, 0))},
        {"2026-02-29 00:00:00.000", QDateTime()},
        {"2026-13-01", QDateTime()},
        {"2026-12-01 24:00:00", QDateTime()},
        {"2026-12-01 10:60:00", QDateTime()},
        {"2026-12-01 10:30:61.000", QDateTime()},
        {"2026-12-01x10:30:15", QDateTime()},
        {"2026-12-01 10:30:15,250", QDateTime()},
        {"2026/12/01", QDateTime()},
        {"2026-12-0a", QDateTime()},
        {"20 6-12-01", QDateTime()},
        {"20261201", QDateTime()},
    };
    for (const auto& c : cases) {
        const Variant v{QString::fromLatin1(c.Text)};
        if (c.Expected.isValid()) {
            const QDateTime got = v.ToDateTime();
            EXPECT_EQ(got, c.Expected) << c.Text;
            EXPECT_EQ(got.timeSpec(), Qt::LocalTime) << c.Text;
        } else {
            EXPECT_THROW(v.ToDateTime(), EVariantError) << c.Text;
        }
    }
}

// In a zone with summer time, a date text is read at the offset of its
// day, and a time the clocks skip reads as Qt's own parser reads it.
TEST(Variant, DateTextsFollowTheLocalSummerTime)
{
    const QByteArray saved = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    const QDateTime verano = Variant(QStringLiteral("2026-07-01 10:00:00.000")).ToDateTime();
    EXPECT_EQ(verano, QDateTime(QDate(2026, 7, 1), QTime(10, 0)));
    EXPECT_EQ(verano.offsetFromUtc(), 2 * 3600);
    EXPECT_EQ(Variant(QStringLiteral("2026-01-15 10:00:00")).ToDateTime().offsetFromUtc(), 3600);
    for (const char* salto : {"2026-03-29 02:30:00", "2026-03-29 02:30:00.000"}) {
        const QString t = QString::fromLatin1(salto);
        const QDateTime qt = QDateTime::fromString(
            t, t.size() == 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (qt.isValid()) EXPECT_EQ(Variant(t).ToDateTime(), qt) << salto;
        else EXPECT_THROW(Variant(t).ToDateTime(), EVariantError) << salto;
    }
    if (had) qputenv("TZ", saved);
    else qunsetenv("TZ");
    tzset();
}

} // namespace

namespace {

// Texts a dataset reads go to its text store: decoded as Qt decodes UTF-8
// (the oracle here), and a copy keeps its text once the store is cleared.
TEST(TextStore, TextsDecodeAsQtDoesAndCopiesOutliveTheStore)
{
    const QByteArray inputs[] = {
        QByteArray("Cliente 12"),
        QByteArray("Nota \xc3\xb1\xe2\x82\xac 7"),            // ñ€
        QByteArray("pez \xf0\x9f\x90\x9f"),                   // outside the basic plane
        QByteArray("a\0b", 3),                                // an embedded NUL
        QByteArray("\xef\xbb\xbf" "con marca"),               // a byte order mark
        QByteArray("roto \xc3 \xff \xed\xa0\x80 \xc0\xaf fin"), // invalid sequences
        QByteArray(40000, 'x'),                               // longer than a block's share
        QByteArray(""),
    };
    TkxTextStore store;
    std::vector<Variant> kept;
    std::vector<QString> expected;
    for (int round = 0; round < 300; ++round) // enough to fill several blocks
        for (const QByteArray& in : inputs) {
            const Variant v = store.Text(in.constData(), in.size());
            const QString want = QString::fromUtf8(in.constData(), in.size());
            ASSERT_EQ(v.Type(), TVarType::String);
            ASSERT_EQ(v.ToString(), want) << in.toHex().toStdString();
            ASSERT_EQ(v.StringView(), QStringView(want));
            if (round % 100 == 0) {
                kept.push_back(v); // a copy
                expected.push_back(want);
            }
        }
    store.Clear();
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].ToString(), expected[k]);
    // The store serves again after being cleared.
    std::vector<Variant> again;
    for (int round = 0; round < 50; ++round)
        for (const QByteArray& in : inputs) again.push_back(store.Text(in.constData(), in.size()));
    for (size_t k = 0; k < again.size(); ++k) {
        const QByteArray& in = inputs[k % std::size(inputs)];
        ASSERT_EQ(again[k].ToString(), QString::fromUtf8(in.constData(), in.size())) << k;
    }
}

} // namespace
