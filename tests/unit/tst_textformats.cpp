/*
 * Each *_data slot builds rows, and the slot of the same name runs the matching model function on
 * every row and compares the result with the expected columns. Round-trip rows feed one function's
 * output straight into its reverse. Colour rows check the written form only when the text parsed.
 * Rows share no state.
 */
#include "model/colortext.h"
#include "model/commalist.h"
#include "model/textcodec.h"

#include <QTest>

// The value forms of the project file: comma lists, colours, the shifted
// description and the two text encodings a line can be in.
class TestTextFormats : public QObject
{
    Q_OBJECT

private slots:
    void commaListWrite_data();
    void commaListWrite();
    void commaListRead_data();
    void commaListRead();
    void commaListRoundTrip_data();
    void commaListRoundTrip();
    void colors_data();
    void colors();
    void description_data();
    void description();
    void descriptionNeverBreaksTheLine();
    void lineDecoding_data();
    void lineDecoding();
};

// Items are joined with commas, and empty items are written as nothing. The exception is a list
// holding a single empty item: it is written as two quotes, because empty text reads back as no
// items. An item with a blank, comma, quote or control character is wrapped in quotes, with each
// inner quote doubled.
void TestTextFormats::commaListWrite_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringList{"a", "b"} << "a,b";
    QTest::newRow("eight empty items give seven commas") << QStringList(8, QString()) << ",,,,,,,";
    QTest::newRow("a single empty item") << QStringList{QString()} << "\"\"";
    QTest::newRow("blank is quoted") << QStringList{"my file.wav", "x"} << "\"my file.wav\",x";
    QTest::newRow("comma is quoted") << QStringList{"a@x.org,b@y.org"} << "\"a@x.org,b@y.org\"";
    QTest::newRow("quote is doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    QTest::newRow("control character is quoted") << QStringList{"a\tb"} << "\"a\tb\"";
    QTest::newRow("matrix numbers") << QStringList{"1", "-1"} << "1,-1";
}

void TestTextFormats::commaListWrite()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(joinCommaList(items), text);
}

// Blanks outside quotes split items as commas do, and blanks around items are skipped. A trailing
// comma adds an empty item, an unclosed quote runs to the end, and text after a closing quote
// starts a new item.
void TestTextFormats::commaListRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty text has no items") << "" << QStringList{};
    QTest::newRow("seven commas give eight empty items") << ",,,,,,," << QStringList(8, QString());
    QTest::newRow("trailing comma adds an empty item") << "a," << QStringList{"a", ""};
    QTest::newRow("two quotes are one empty item") << "\"\"" << QStringList{""};
    QTest::newRow("quoted with doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    QTest::newRow("blank outside quotes splits") << "a b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("blanks around items are skipped") << "  a ,  b  " << QStringList{"a", "b"};
    QTest::newRow("unterminated quote runs to the end") << "\"abc" << QStringList{"abc"};
    QTest::newRow("text after a closing quote is its own item") << "\"ab\"cd" << QStringList{"ab", "cd"};
    // Three commas give four items; the quoted one keeps its commas.
    QTest::newRow("quoted comma list inside a list") << ",\"n@x.org,b@y.org\",,"
                                                      << QStringList{"", "n@x.org,b@y.org", "", ""};
}

void TestTextFormats::commaListRead()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(splitCommaList(text), items);
}

// Lists shaped as the project stores them, mostly eight slots with backslashes, blanks, quotes and
// commas inside, must split back to exactly what was joined.
void TestTextFormats::commaListRoundTrip_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("per-condition files")
        << QStringList{"", "/home/a b/alarm.wav", "", "C:\\x.exe", "", "", "", "\"q\""};
    QTest::newRow("addresses") << QStringList{"a@x.org,b@y.org", "", "c@z.org", "", "", "", "", ""};
    QTest::newRow("last one set") << QStringList{"", "", "", "", "", "", "", "z"};
    QTest::newRow("unicode") << QStringList{"Año", "€"};
}

void TestTextFormats::commaListRoundTrip()
{
    QFETCH(QStringList, items);
    QCOMPARE(splitCommaList(joinCommaList(items)), items);
}

// colorFromText returns an empty optional for unknown names, bad hex and empty text. Names match
// in any case, and red is the low byte: clRed is 0x0000FF, so decimal 255 reads as clRed.
// colorToText writes the name when the value has one, and otherwise $ with eight hex digits, so 0x
// input comes back in $ form and $00FFFFFF comes back as clWhite.
void TestTextFormats::colors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("name") << "clSilver" << true << 0xC0C0C0u << "clSilver";
    QTest::newRow("name, any case") << "CLRED" << true << 0x0000FFu << "clRed";
    QTest::newRow("last named") << "clMedGray" << true << 0xA4A0A0u << "clMedGray";
    QTest::newRow("dollar hex") << "$00A0B0C0" << true << 0xA0B0C0u << "$00A0B0C0";
    QTest::newRow("dollar hex of a named colour") << "$00FFFFFF" << true << 0xFFFFFFu << "clWhite";
    QTest::newRow("0x hex") << "0x00123456" << true << 0x123456u << "$00123456";
    QTest::newRow("decimal") << "255" << true << 0xFFu << "clRed";
    QTest::newRow("unknown name") << "clBtnFace" << false << 0u << "";
    QTest::newRow("garbage") << "$zz" << false << 0u << "";
    QTest::newRow("empty") << "" << false << 0u << "";
}

void TestTextFormats::colors()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, value);
    QFETCH(QString, written);
    const auto color = colorFromText(text);
    QCOMPARE(color.has_value(), valid);
    if (valid) {
        QCOMPARE(*color, value);
        QCOMPARE(colorToText(*color), written);
    }
}

// encodeDescription drops trailing line breaks, turns a tab into a blank, drops a form feed, then
// adds one to every byte but the last. For ab CR LF cd: a to b, b to c, 0x0D to 0x0E, 0x0A to
// 0x0B, c to d, and the last d is kept. ñ is UTF-8 C3 B1 and is stored as C4 B2.
void TestTextFormats::description_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("every byte but the last is raised by one") << "ab\r\ncd" << QByteArray("bc\x0e\x0b" "dd")
                                                               << "ab\r\ncd";
    QTest::newRow("single character stays") << "x" << QByteArray("x") << "x";
    QTest::newRow("empty") << "" << QByteArray() << "";
    QTest::newRow("trailing line breaks are dropped") << "one\r\ntwo\r\n" << QByteArray("pof\x0e\x0buxo")
                                                      << "one\r\ntwo";
    QTest::newRow("only line breaks") << "\r\n\r\n" << QByteArray() << "";
    QTest::newRow("a tab becomes a blank") << "a\tb" << QByteArray("b!b") << "a b";
    QTest::newRow("a form feed is dropped") << "a\fb" << QByteArray("bb") << "ab";
    QTest::newRow("utf-8 bytes are shifted too") << QString::fromUtf8("ñx") << QByteArray("\xc4\xb2x")
                                                 << QString::fromUtf8("ñx");
}

void TestTextFormats::description()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);
    QCOMPARE(encodeDescription(typed), stored);
    QCOMPARE(decodeDescription(stored), readBack);
}

// Shifted by one, a tab (0x09) would become 0x0A and a form feed (0x0C) would become 0x0D, the LF
// and CR bytes, hence their handling above. Every code up to 0x17F, and short texts ending in a
// tab, form feeds, NUL or CR, must still give a stored form that fitsOnOneLine accepts.
void TestTextFormats::descriptionNeverBreaksTheLine()
{
    // every character code a memo could hold, at every position
    QString all;
    for (char16_t c = 0; c < 0x180; ++c)
        all += QChar(c);
    for (const QString &text : {all, all + QStringLiteral("\n"), QStringLiteral("\t"), QStringLiteral("\f\f"),
                                QString(QChar(0)), QStringLiteral("a\r")}) {
        const QByteArray stored = encodeDescription(text);
        QVERIFY2(fitsOnOneLine(stored), qPrintable(QStringLiteral("stored form of %1 chars breaks the line").arg(text.size())));
    }
}

// decodeLine takes the bytes as UTF-8 only when the whole line is valid UTF-8. A truncated,
// overlong or surrogate sequence makes it read every byte as Windows-1252. ED A0 80 would encode a
// surrogate, so it comes out as í, a no-break space and €.
void TestTextFormats::lineDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Router 1") << "Router 1";
    QTest::newRow("utf-8") << QByteArray("A\xc3\xb1o") << QString::fromUtf8("Año");
    QTest::newRow("windows-1252") << QByteArray("A\xf1o") << QString::fromUtf8("Año");
    QTest::newRow("windows-1252 euro and quotes") << QByteArray("\x80 \x93q\x94") << QString::fromUtf8("€ “q”");
    QTest::newRow("truncated utf-8 is 1252") << QByteArray("\xc3") << QString::fromUtf8("Ã");
    QTest::newRow("overlong utf-8 is 1252") << QByteArray("\xc0\xaf") << QString::fromUtf8("À¯");
    QTest::newRow("surrogate in utf-8 is 1252") << QByteArray("\xed\xa0\x80") << QString::fromUtf8("í\u00a0€");
}

void TestTextFormats::lineDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeLine(bytes), text);
}

QTEST_GUILESS_MAIN(TestTextFormats)
#include "tst_textformats.moc"
