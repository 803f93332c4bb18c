// The telnet console's line rule and display filter, fed the way the session feeds
// it: bytes cut into reads, decoded by one UTF-8 stream decoder.
#include "net/telnetscreen.h"
#include "net/utf8stream.h"

#include <QTest>

namespace {

using Chunks = QList<QByteArray>;

// Feeds chunks as separate reads through one Utf8Stream kept for the whole run, so a character cut
// between reads is completed by the next decode call. The split UTF-8 rows depend on that.
TelnetScreen feed(const Chunks &chunks)
{
    TelnetScreen screen;
    // Starts from the cleared state instead of the two empty lines a new screen shows (see
    // statusLinesStandAlone).
    screen.clear();
    Utf8Stream decoder;
    for (const QByteArray &chunk : chunks)
        screen.receive(decoder.decode(chunk));
    return screen;
}

// Collects the lines as stored, CR characters included, for comparison with the raw column.
QStringList rawLines(const TelnetScreen &screen)
{
    QStringList out;
    for (int i = 0; i < screen.lineCount(); ++i)
        out << screen.rawLine(i);
    return out;
}

// Every way of cutting the bytes into two or three reads.
QList<Chunks> cuts(const QByteArray &bytes)
{
    // Starts with the uncut bytes, then adds every single cut at i and every pair of cuts i<j. For
    // "abc" that gives abc, a|bc, a|b|c and ab|c; n bytes give 1 + (n-1) + (n-1)(n-2)/2 lists,
    // which is 277 for 24 bytes.
    QList<Chunks> out{{bytes}};
    for (int i = 1; i < bytes.size(); ++i) {
        out.append({bytes.left(i), bytes.mid(i)});
        for (int j = i + 1; j < bytes.size(); ++j)
            out.append({bytes.left(i), bytes.mid(i, j - i), bytes.mid(j)});
    }
    return out;
}

} // namespace

class TestTelnetScreen : public QObject
{
    Q_OBJECT

private slots:
    void lineRule_data();
    void lineRule();
    void longLineKeepsEveryCharacter();
    void splitLineCountsAsNoLineFeed_data();
    void splitLineCountsAsNoLineFeed();
    void keepsTheLastLines();
    void statusLinesStandAlone();
    void changesAreTracked();
};

void TestTelnetScreen::lineRule_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("raw");       // as kept, CR included
    QTest::addColumn<QStringList>("display");   // as drawn

    const QString cr(QChar(u'\r'));
    QTest::newRow("two lines") << Chunks{"a\nb\n"} << QStringList{"a", "b", ""} << QStringList{"a", "b", ""};
    // A doubled LF counts as one line end, pairing from the first. Three LFs are a pair and a
    // single (two ends, one blank line), four are two pairs (still one blank), and five are two
    // pairs and a single (two blanks).
    QTest::newRow("LF LF in one read") << Chunks{"a\n\nb"} << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("LF LF over two reads") << Chunks{"a\n", "\nb"} << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("LF then LF LF as reads") << Chunks{"a\n", "\n", "b"} << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("three LFs: one blank line") << Chunks{"a\n\n\nb"} << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("three LFs, three reads") << Chunks{"a\n", "\n", "\nb"} << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("four LFs: one blank line") << Chunks{"a\n\n\n\nb"} << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("four LFs, four reads") << Chunks{"a\n", "\n", "\n", "\nb"} << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("five LFs: two blank lines") << Chunks{"a\n\n\n\n\nb"} << QStringList{"a", "", "", "b"} << QStringList{"a", "", "", "b"};
    // The pair at the very start ends the empty first line.
    QTest::newRow("leading LF") << Chunks{"\n\nb"} << QStringList{"", "b"} << QStringList{"", "b"};
    // CR stays in the raw line but is not drawn.
    QTest::newRow("CR LF lines") << Chunks{"a\r\nb\r\n"} << QStringList{"a" + cr, "b" + cr, ""} << QStringList{"a", "b", ""};
    QTest::newRow("CR LF CR LF: a blank line") << Chunks{"a\r\n\r\nb"} << QStringList{"a" + cr, cr, "b"} << QStringList{"a", "", "b"};
    // The NUL is dropped, leaving CR CR LF, so the raw line keeps both CRs.
    QTest::newRow("CR NUL") << Chunks{QByteArray("abc\r\0\r\ndef", 10)} << QStringList{"abc" + cr + cr, "def"} << QStringList{"abc", "def"};
    QTest::newRow("CR CR LF") << Chunks{"login: ok\r\r\n", "$ \r\r\n"} << QStringList{"login: ok" + cr + cr, "$ " + cr + cr, ""}
                              << QStringList{"login: ok", "$ ", ""};
    QTest::newRow("split two-byte UTF-8") << Chunks{"\xc3", "\xbf!"} << QStringList{QString::fromUtf8("\xc3\xbf!")} << QStringList{QString::fromUtf8("\xc3\xbf!")};
    QTest::newRow("split four-byte UTF-8") << Chunks{"<\xf0\x9f", "\x98", "\x80>"} << QStringList{QString::fromUtf8("<\xf0\x9f\x98\x80>")}
                                           << QStringList{QString::fromUtf8("<\xf0\x9f\x98\x80>")};
    // 0xEC starts a three-byte character, but each one is followed by another lead byte, so each
    // becomes one U+FFFD. lineRule checks for the same five replacements under every cut.
    QTest::newRow("bad bytes after a lead byte, cut anywhere") << Chunks{"\xec\xec\xec\xec\xec" "x"}
                                                               << QStringList{QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDx")}
                                                               << QStringList{QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDx")};
    // a character left unfinished: one replacement per byte, as in the uncut text
    QTest::newRow("cut character before a bad byte") << Chunks{"a\xe2\x82", "\xe2\x82\xac" "b"}
                                                     << QStringList{QStringLiteral("a\uFFFD\uFFFD\u20ACb")}
                                                     << QStringList{QStringLiteral("a\uFFFD\uFFFD\u20ACb")};
    QTest::newRow("bad byte") << Chunks{"a\xff" "b"} << QStringList{QStringLiteral("a\uFFFDb")} << QStringList{QStringLiteral("a\uFFFDb")};
    // Escape sequences are removed whole, even when spread over reads: CSI colour codes, OSC
    // titles ended by BEL or by ESC and a backslash, and two-byte forms such as ESC ( B and ESC 7.
    QTest::newRow("colour sequences") << Chunks{"\x1b[1;31mred\x1b[0m!"} << QStringList{"red!"} << QStringList{"red!"};
    QTest::newRow("sequence over three reads") << Chunks{"x\x1b", "[1;3", "1my"} << QStringList{"xy"} << QStringList{"xy"};
    QTest::newRow("title string") << Chunks{"\x1b]0;title\x07z"} << QStringList{"z"} << QStringList{"z"};
    QTest::newRow("title string ended by ST") << Chunks{"\x1b]0;t\x1b\\z"} << QStringList{"z"} << QStringList{"z"};
    QTest::newRow("charset choice") << Chunks{"\x1b(Bz\x1b" "7"} << QStringList{"z"} << QStringList{"z"};
    // An LF cuts an unfinished sequence short and still ends the line.
    QTest::newRow("LF ends a sequence") << Chunks{"a\x1b[12\nb"} << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("BS erases") << Chunks{"abc\b\bd"} << QStringList{"ad"} << QStringList{"ad"};
    // BS removes one character of the current line only; at the start of a line it does nothing.
    QTest::newRow("BS never joins lines") << Chunks{"a\nb\b\b\b"} << QStringList{"a", ""} << QStringList{"a", ""};
    // BS skips the CR and erases the b before it.
    QTest::newRow("BS passes over CR") << Chunks{"ab\r\b"} << QStringList{"a" + cr} << QStringList{"a"};
    // The emoji is two UTF-16 units, and one BS removes both.
    QTest::newRow("BS erases a whole pair") << Chunks{"a\xf0\x9f\x98\x80\b"} << QStringList{"a"} << QStringList{"a"};
    // Other C0 controls, DEL and the form feed are dropped; only the tab is kept.
    QTest::newRow("controls dropped, tab kept") << Chunks{"a\x01\x07\x7f\tb\x0c"} << QStringList{"a\tb"} << QStringList{"a\tb"};
    QTest::newRow("document separators dropped") << Chunks{"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c"} << QStringList{"abc"} << QStringList{"abc"};
    // The NUL is dropped but still stands between the two LFs, so they do not pair and the blank
    // line stays.
    QTest::newRow("NUL between LFs") << Chunks{QByteArray("a\n\0\nb", 5)} << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
}

void TestTelnetScreen::lineRule()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, raw);
    QFETCH(QStringList, display);
    const TelnetScreen screen = feed(chunks);
    QCOMPARE(rawLines(screen), raw);
    QCOMPARE(screen.displayLines(), display);
    // whatever the read boundaries, the same lines
    const QByteArray whole = chunks.join();
    // Only short inputs are recut: 24 bytes already give 277 cut lists, and the count grows with
    // the square of the length.
    if (whole.size() <= 24) {
        for (const Chunks &cut : cuts(whole)) {
            const TelnetScreen again = feed(cut);
            if (rawLines(again) != raw)
                QFAIL(qPrintable(QStringLiteral("cut as %1 gives %2")
                                     .arg(QString::fromLatin1(cut.join('|').toPercentEncoding("|")),
                                          rawLines(again).join(QStringLiteral("|")).toHtmlEscaped())));
        }
    }
}

// Each stored line is filled to MaxLineLength before a split. Joining the lines back must give the
// input exactly, so nothing may be lost at read ends or at splits.
void TestTelnetScreen::longLineKeepsEveryCharacter()
{
    // 1 MiB without a line feed, in reads of odd sizes: every character kept, in order
    QByteArray mib;
    mib.reserve(1 << 20);
    for (int i = 0; i < (1 << 20); ++i)
        mib.append(char('a' + i % 26));
    Chunks chunks;
    // Reads of 65521 bytes: sixteen full ones and a last one of 240 bytes.
    for (int at = 0; at < mib.size(); at += 65521)
        chunks << mib.mid(at, 65521);
    const TelnetScreen screen = feed(chunks);
    QCOMPARE(screen.lineCount(), (1 << 20) / TelnetScreen::MaxLineLength);
    QString joined;
    for (int i = 0; i < screen.lineCount(); ++i) {
        QCOMPARE(screen.rawLine(i).size(), TelnetScreen::MaxLineLength);
        joined += screen.rawLine(i);
    }
    // fromLatin1 suffices because every byte is a lower-case ASCII letter.
    QCOMPARE(joined, QString::fromLatin1(mib));
}

// A full line is split only when one more character arrives, and the split is not a line feed. So
// an LF right after a full line just ends it, LF LF there still counts once, and no blank line
// appears.
void TestTelnetScreen::splitLineCountsAsNoLineFeed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QByteArray full(TelnetScreen::MaxLineLength, 'x');
    const QString fullText(TelnetScreen::MaxLineLength, QLatin1Char('x'));
    QTest::newRow("full line and LF: one line") << full + "\ny" << QStringList{fullText, "y"};
    // The CR does not cause a split, so the raw line is one character longer than MaxLineLength.
    QTest::newRow("full line, CR LF") << full + "\r\ny" << QStringList{fullText + "\r", "y"};
    QTest::newRow("one more: split") << full + "x" << QStringList{fullText, "x"};
    QTest::newRow("split, then LF LF") << full + "y\n\nz" << QStringList{fullText, "y", "z"};
    QTest::newRow("full line, LF LF") << full + "\n\nz" << QStringList{fullText, "z"};
}

void TestTelnetScreen::splitLineCountsAsNoLineFeed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(rawLines(feed({bytes})), lines);
}

// MaxLines+5 numbered lines, plus the empty line after the last CR LF, make MaxLines+6 lines. The
// oldest six, 0 to 5, are dropped, so the first line kept is "6" and firstLineNumber is 6.
void TestTelnetScreen::keepsTheLastLines()
{
    TelnetScreen screen;
    screen.clear();
    QByteArray text;
    for (int i = 0; i < TelnetScreen::MaxLines + 5; ++i)
        text += QByteArray::number(i) + "\r\n";
    // Given as already decoded text, bypassing the UTF-8 decoder.
    screen.receive(QString::fromLatin1(text));
    QCOMPARE(screen.lineCount(), TelnetScreen::MaxLines);
    // the last line is the empty one after the last line feed
    QCOMPARE(screen.displayLine(screen.lineCount() - 1), QString());
    QCOMPARE(screen.displayLine(screen.lineCount() - 2), QString::number(TelnetScreen::MaxLines + 4));
    QCOMPARE(screen.firstLineNumber(), 6);
    QCOMPARE(screen.displayLine(0), QStringLiteral("6"));
}

// Status lines stand between received lines. After the unfinished "prompt> ", the status takes a
// line of its own, and received text resumes on a fresh line after it. The LF then ends that empty
// line, leaving the blank.
void TestTelnetScreen::statusLinesStandAlone()
{
    TelnetScreen screen;
    QCOMPARE(screen.displayLines(), (QStringList{"", ""}));
    screen.clear();
    screen.addLine(QStringLiteral("Connecting."));
    screen.receive(u"prompt> ");
    screen.addLine(QStringLiteral("Closed."));
    screen.receive(u"\nnext");
    QCOMPARE(screen.displayLines(), (QStringList{"Connecting.", "prompt> ", "Closed.", "", "next"}));
}

// changedFrom gives the first line number changed since the last markShown, and it equals
// endLineNumber when nothing has changed.
void TestTelnetScreen::changesAreTracked()
{
    TelnetScreen screen;
    screen.clear();
    screen.receive(u"a\nb");
    QCOMPARE(screen.changedFrom(), 0);
    screen.markShown();
    QCOMPARE(screen.changedFrom(), screen.endLineNumber());
    screen.receive(u"c");
    QCOMPARE(screen.changedFrom(), 1);   // the last line grew
    screen.markShown();
    screen.receive(u"\nd\ne");
    QCOMPARE(screen.changedFrom(), 2);   // a line feed leaves the line it ends as it was
    // clear gives the screen a new generation value, so a holder of the old value can tell the
    // content was replaced.
    const quint64 generation = screen.generation();
    screen.clear();
    QVERIFY(screen.generation() != generation);
}

QTEST_GUILESS_MAIN(TestTelnetScreen)
#include "tst_telnetscreen.moc"
