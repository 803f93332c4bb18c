/*
 * Checks the live log from its entries to the file it keeps for each day: time stamps, the runs an
 * entry shows and the signals it sends, the day's file name, the RTF writer and reader on
 * well-formed and damaged input, and how SaveDailyLog and LoadDailyLog treat that file. The saving
 * tests all demand the same rule: new entries go in at the reader's documentEnd, so the bytes
 * before it stay as they were, and only a file changed from outside is rewritten from the entries
 * in memory. describe turns runs into one comparable string, isOneDocument checks a file's shape
 * without RtfReader, and Setup gives each test a temporary program folder and a clock it moves by
 * hand.
 */
#include "engine/livelog.h"
#include "engine/rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The live log's entries, its RTF writer and reader, and the rule by which a
// day's file only grows.
class TestLiveLog : public QObject
{
    Q_OBJECT

private slots:
    void timeStamp_data();
    void timeStamp();
    void entriesReachThePane();
    void dailyLogFileName_data();
    void dailyLogFileName();

    void rtfRoundTrip_data();
    void rtfRoundTrip();
    void readsRichEditDocument();
    void readsDamagedInput_data();
    void readsDamagedInput();

    void savesAppendToTheDaysFile();
    void clearingNeverClearsTheFile();
    void fileOfAnEarlierRunIsKept();
    void outsideChangeRewritesTheFile_data();
    void outsideChangeRewritesTheFile();
    void newColourKeepsOneDocument();
    void eachProjectGetsWhatItLacks();
    void dateChangeStartsANewFile();
    void appendsToARichEditFile();
    void unwritableFileIsReportedOnce_data();
    void unwritableFileIsReportedOnce();
};

namespace {

// Setup starts its clock here, so every file in this suite is dated 2008-05-17 unless a test moves
// the clock.
const QDateTime May17 = QDateTime(QDate(2008, 5, 17), QTime(9, 5, 7));

// Each run becomes its colour as six hex digits, " b " when bold, and its text quoted with CR, LF
// and tab spelled out, the runs joined by " | "; a bold 0x123456 run holding "x" reads 123456 b
// "x". Comparing these strings puts the differing run in the failure message.
QString describe(const LogRuns &runs)
{
    QStringList parts;
    for (const LogRun &r : runs) {
        QString text = r.text;
        text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
        parts << QStringLiteral("%1%2\"%3\"")
                     .arg(r.color, 6, 16, QLatin1Char('0'))
                     .arg(r.bold ? QStringLiteral(" b ") : QStringLiteral(" "), text);
    }
    return parts.join(u" | ");
}

// Text alone, formats ignored, for checks where only the characters matter.
QString plainOf(const LogRuns &runs)
{
    QString t;
    for (const LogRun &r : runs)
        t += r.text;
    return t;
}

// A file that cannot be opened yields an empty array, which the fixture checks catch with isEmpty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// One RTF document and nothing else, checked without the program's reader:
// 7-bit text, braces balanced outside escapes, the outer group closed only at
// the end, then a line break.
bool isOneDocument(const QByteArray &b)
{
    // The document must start with the RTF header and nothing before it.
    if (!b.startsWith("{\\rtf1"))
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        // Bytes of 128 and up and raw controls other than CR and LF are refused, so accents, tabs
        // and wide characters must reach the file as escapes.
        if (c >= 0x80 || (c < 0x20 && c != '\r' && c != '\n'))
            return false;
        if (c == '\\') {
            // The byte after a backslash is skipped, so escaped braces and backslashes never
            // change the depth.
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return b.mid(i + 1) == "\r\n";
        }
    }
    // Input that never closes its outer group is not one document.
    return false;
}

// A parse failure returns a marked text carrying the reader's error, so a comparison fails showing
// why.
QString fileText(const QString &path)
{
    RtfReader reader;
    if (!reader.read(readAll(path)))
        return QStringLiteral("<unreadable: %1>").arg(reader.errorString());
    return plainOf(reader.runs());
}

// A program folder, a clock the test sets, and the log.
struct Setup {
    QTemporaryDir dir;
    QDateTime time = May17;
    // Members initialise in declaration order, so dir and time exist before make() reads them.
    std::unique_ptr<LiveLog> log = make();

    // Every log made here shares the folder and reads time through this, so moving s.time moves
    // each such log's clock; none may outlive its Setup.
    std::unique_ptr<LiveLog> make()
    {
        auto l = std::make_unique<LiveLog>();
        l->setClock([this] { return time; });
        l->setProgramFolder(dir.path());
        return l;
    }
    // An analysis event as the scheduler writes it.
    void event(const QString &text, LiveLog *into = nullptr)
    {
        // into lets a second log made by make() record an event under the same clock.
        LiveLog &l = into ? *into : *log;
        // A navy time stamp from the log itself, then the text with ".\r\n" added, navy and bold.
        l.AppendEntry({l.timeStamp(), {text + QStringLiteral(".\r\n"), LogColor::Navy, true}});
    }
    // The main log's day path, which changes with setProjectFile and with the clock's date.
    QString path() const { return log->dailyLogPath(); }
};

} // namespace

void TestLiveLog::timeStamp_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("stamp");
    // Day/month/year, a twelve-hour time with a dot before the seconds, and a trailing blank;
    // 00:00 reads 12 AM and 12:00 reads 12 PM.
    QTest::newRow("morning") << May17 << "17/05/2008 09:05.07 AM ";
    QTest::newRow("midnight is 12 AM") << QDateTime(QDate(2008, 1, 2), QTime(0, 0, 0)) << "02/01/2008 12:00.00 AM ";
    QTest::newRow("noon is 12 PM") << QDateTime(QDate(2008, 1, 2), QTime(12, 0, 0)) << "02/01/2008 12:00.00 PM ";
    QTest::newRow("last second of the year") << QDateTime(QDate(2008, 12, 31), QTime(23, 59, 59))
                                             << "31/12/2008 11:59.59 PM ";
}

void TestLiveLog::timeStamp()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, stamp);
    LiveLog log;
    log.setClock([&] { return time; });
    const LogRun run = log.timeStamp();
    QCOMPARE(run.text, stamp);
    // Without an argument the stamp is navy and not bold; a colour argument replaces only the
    // colour.
    QCOMPARE(run.color, LogColor::Navy);
    QVERIFY(!run.bold);
    QCOMPARE(log.timeStamp(LogColor::Green).color, LogColor::Green);
}

void TestLiveLog::entriesReachThePane()
{
    LiveLog log;
    QSignalSpy appended(&log, &LiveLog::logAppended);
    QSignalSpy cleared(&log, &LiveLog::logCleared);
    const LogRuns error{{QStringLiteral("17/05/2008 09:05.07 AM "), LogColor::Navy, false},
                        {QStringLiteral("Error: "), LogColor::Red, true},
                        {QString(), LogColor::Green, true},
                        {QStringLiteral("srv1"), LogColor::Black, true},
                        {QStringLiteral(" does not answer.\r\n"), LogColor::Black, false}};
    log.AppendEntry(error);
    LogRuns expected = error;
    expected.removeAt(2);   // an empty run shows nothing and is dropped
    QCOMPARE(appended.size(), 1);
    // The first signal's only argument carries the entry as shown, with the empty run removed.
    QCOMPARE(describe(appended.at(0).at(0).value<LogRuns>()), describe(expected));
    log.AppendEntry({{QString(), LogColor::Purple, false}});
    QCOMPARE(appended.size(), 1);   // nothing to show, nothing appended
    log.AppendEntry({{QStringLiteral("Alarm window.\r\n"), LogColor::Purple, false}});
    // Two of the three appends were kept: the entry holding only an empty run was dropped
    // entirely.
    QCOMPARE(log.entries().size(), 2);
    QCOMPARE(describe(log.entries().at(0)), describe(expected));
    QCOMPARE(log.plainText(), QStringLiteral("17/05/2008 09:05.07 AM Error: srv1 does not answer.\r\nAlarm window.\r\n"));

    // clear empties entries and plain text and sends logCleared once.
    log.clear();
    QCOMPARE(cleared.size(), 1);
    QVERIFY(log.entries().isEmpty());
    QVERIFY(log.plainText().isEmpty());
}

void TestLiveLog::dailyLogFileName_data()
{
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    // The name keeps the project file's name with its extension, then a blank, the date as
    // yyyy-MM-dd and .log.doc; no project file gives nuevo_TEMP.
    QTest::newRow("saved project keeps its extension")
        << "/home/ana/Redes/oficina.pry" << QDate(2008, 5, 17) << "oficina.pry 2008-05-17.log.doc";
    QTest::newRow("never saved") << "" << QDate(2008, 5, 17) << "nuevo_TEMP 2008-05-17.log.doc";
    QTest::newRow("blank in the name, padded date") << "/srv/my net.pry" << QDate(2009, 1, 2)
                                                    << "my net.pry 2009-01-02.log.doc";
}

void TestLiveLog::dailyLogFileName()
{
    QFETCH(QString, projectFile);
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(LiveLog::dailyLogFileName(projectFile, date), name);

    LiveLog log;
    // The clock's date picks the file, and the path is the LOGs folder under the program folder.
    log.setClock([&] { return QDateTime(date, QTime(23, 0)); });
    log.setProgramFolder(QStringLiteral("/opt/centinex"));
    log.setProjectFile(projectFile);
    QCOMPARE(log.dailyLogPath(), QStringLiteral("/opt/centinex/LOGs/") + name);
}

void TestLiveLog::rtfRoundTrip_data()
{
    QTest::addColumn<LogRuns>("written");
    QTest::addColumn<LogRuns>("read");
    const BgrColor navy = LogColor::Navy, red = LogColor::Red, black = LogColor::Black;
    const BgrColor purple = LogColor::Purple, green = LogColor::Green;

    // Each row lists the runs written and the runs expected back; most rows expect them unchanged.
    const LogRuns analysis{{QStringLiteral("17/05/2008 09:05.07 AM "), navy, false},
                           {QStringLiteral("Beginning of the Network analysis.\r\n"), navy, true}};
    QTest::newRow("ascii") << analysis << analysis;

    const LogRuns accents{{QStringLiteral("Café Ñandú ¿qué? «sí» ß ÿ\r\n"), black, false}};
    QTest::newRow("windows-1252 accents") << accents << accents;

    const LogRuns high1252{{QStringLiteral("€ ‘uno’ “dos” … – — ™ Œ"), purple, false}};
    QTest::newRow("windows-1252 high block") << high1252 << high1252;

    // Names holding backslashes and unbalanced braces must come back intact, and isOneDocument
    // checks that they were escaped.
    const LogRuns braces{{QStringLiteral("Error: "), red, true},
                         {QStringLiteral("a}b"), black, true},
                         {QStringLiteral(" at \\\\srv\\{x} and { alone\r\n"), black, false}};
    QTest::newRow("backslash and braces in names") << braces << braces;

    // Characters outside Latin-1, one needing a surrogate pair, and DEL must survive, although the
    // file holds only 7-bit bytes.
    const LogRuns wide{{QStringLiteral("Ωμέγα ≈ 東京 😀 \u007F"), green, true}};
    QTest::newRow("beyond latin-1, surrogate pair, DEL") << wide << wide;

    // A digit or blank right after a colour or bold switch sits where an RTF control word ends;
    // the row checks that none of it is lost or taken into the control.
    const LogRuns changes{{QStringLiteral("1"), red, false},   {QStringLiteral("2"), green, true},
                          {QStringLiteral(" 3"), black, true}, {QStringLiteral("4 "), black, false},
                          {QStringLiteral("b"), navy, false},  {QStringLiteral(" "), navy, true}};
    QTest::newRow("digits and blanks after colour and bold changes") << changes << changes;

    // Once the empty run between them is dropped, two runs of the same colour and boldness meet
    // and read back as the single run "ab".
    QTest::newRow("neighbours of one format read as one run")
        << LogRuns{{QStringLiteral("a"), red, true}, {QString(), green, false}, {QStringLiteral("b"), red, true}}
        << LogRuns{{QStringLiteral("ab"), red, true}};

    // Line breaks of the same format join the run before them: the purple breaks merge into the
    // purple line, while the navy bold one keeps its own run.
    const LogRuns emptyLines{{QStringLiteral("Alarm.\r\n"), purple, false},
                             {QStringLiteral("\r\n\r\n"), purple, false},
                             {QStringLiteral("\r\n"), navy, true}};
    QTest::newRow("empty lines")
        << emptyLines
        << LogRuns{{QStringLiteral("Alarm.\r\n\r\n\r\n"), purple, false}, {QStringLiteral("\r\n"), navy, true}};

    // A lone LF, a lone CR and CR LF each read back as one CR LF, so "a\nb\rc\r\n\n" yields four
    // breaks.
    QTest::newRow("every line break form is one break")
        << LogRuns{{QStringLiteral("a\nb\rc\r\n\n"), black, false}}
        << LogRuns{{QStringLiteral("a\r\nb\r\nc\r\n\r\n"), black, false}};

    // Positions 1 and 3 hold U+0001 and U+0000; both vanish and the tab stays.
    QString controls = QStringLiteral("a_b_c\td");
    controls[1] = QChar(0x01);
    controls[3] = QChar(0x00);
    QTest::newRow("tab kept, other control characters dropped")
        << LogRuns{{controls, black, false}} << LogRuns{{QStringLiteral("abc\td"), black, false}};

    // Colours need not be named ones: the colour table carries any value.
    const LogRuns odd{{QStringLiteral("teal-ish"), 0x123456, false}, {QStringLiteral(" white"), 0xFFFFFF, true}};
    QTest::newRow("colour outside the named ones") << odd << odd;
}

void TestLiveLog::rtfRoundTrip()
{
    QFETCH(LogRuns, written);
    QFETCH(LogRuns, read);
    const QByteArray doc = RtfWriter::document(written);
    // The writer's output must pass the shape check on its own before any reader sees it; the
    // document text is the failure message.
    QVERIFY2(isOneDocument(doc), doc.constData());
    RtfReader reader;
    QVERIFY2(reader.read(doc), qPrintable(reader.errorString()));
    QCOMPARE(describe(reader.runs()), describe(read));
    // documentEnd is the offset of the outer closing brace, three bytes before the end of the
    // "}\r\n" tail.
    QCOMPARE(reader.documentEnd(), doc.size() - 3);
}

void TestLiveLog::readsRichEditDocument()
{
    // CENTINEX_FIXTURES names the fixture folder; a fixture that failed to load would read as
    // empty.
    const QByteArray data = readAll(QStringLiteral(CENTINEX_FIXTURES "/richedit.rtf"));
    QVERIFY(!data.isEmpty());
    RtfReader reader;
    QVERIFY2(reader.read(data), qPrintable(reader.errorString()));
    const LogRuns expected{
        {QStringLiteral("17/05/2008 09:05.07 AM "), LogColor::Navy, false},
        {QStringLiteral("Beginning of the Network analysis.\r\n"), LogColor::Navy, true},
        {QStringLiteral("17/05/2008 09:06.12 AM "), LogColor::Navy, false},
        {QStringLiteral("Error: "), LogColor::Red, true},
        {QStringLiteral("The machine "), LogColor::Black, false},
        {QStringLiteral("Café {norte}"), LogColor::Black, true},
        {QStringLiteral(" does not answer (¿por qué?).\r\n"), LogColor::Black, false},
        {QStringLiteral("Alarm window shown.\tIt’s on.\r\n\r\n"), LogColor::Purple, false},
        {QStringLiteral("17/05/2008 09:07.00 AM "), LogColor::Navy, false},
        {QStringLiteral("Network connection restored € Ω≈, ok😀"), LogColor::Green, true},
        {QStringLiteral("\r\ntail"), LogColor::Green, false},
        {QStringLiteral("\r\n"), LogColor::Black, false},
    };
    QCOMPARE(describe(reader.runs()), describe(expected));
    // the brace before the trailing line break and NUL the control writes
    QCOMPARE(reader.documentEnd(), data.size() - 4);
    // The fixture declares six colours, green as the entry at index 5.
    QCOMPARE(reader.colorTable().size(), 6);
    QCOMPARE(reader.colorTable().indexOf(LogColor::Green), 5);
}

void TestLiveLog::readsDamagedInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("documentEnd");
    // Input that does not start as RTF fails with an error text, no runs and documentEnd −1.
    QTest::newRow("not RTF") << QByteArray("Beginning of the Network analysis.") << false << "" << -1;
    // A document cut short still succeeds with the text read so far; its end stays −1 because the
    // outer group never closes.
    QTest::newRow("cut short") << QByteArray("{\\rtf1 abc\\b de") << true << "abcde" << -1;
    // Reading stops at the outer closing brace, index 8; the b and } after it are ignored.
    QTest::newRow("bytes after the document") << QByteArray("{\\rtf1 a}b}") << true << "a" << 8;
    // The outer group plus MaxDepth more openers is one level too deep and fails, while MaxDepth −
    // 1 more is accepted.
    QTest::newRow("nested too deep") << "{\\rtf1 " + QByteArray(RtfReader::MaxDepth, '{') + "x" << false << "" << -1;
    // 7 header bytes, MaxDepth − 1 openers and the x put the last of the MaxDepth closers at index
    // 2·MaxDepth + 6.
    QTest::newRow("nested deep but within bounds")
        << "{\\rtf1 " + QByteArray(RtfReader::MaxDepth - 1, '{') + "x" + QByteArray(RtfReader::MaxDepth, '}') << true
        << "x" << RtfReader::MaxDepth * 2 + 6;
    // An unfinished hex escape at the end of the input leaves its digit as text.
    QTest::newRow("broken hex escape at the end") << QByteArray("{\\rtf1 a\\'4") << true << "a4" << -1;
    QTest::newRow("unicode value out of range") << QByteArray("{\\rtf1 \\u70000?x}") << true << "x" << 16;
    // After \bin3 and its delimiting blank, the three bytes }{x are data whose braces do not
    // count; the } after them closes the picture group, and the outer end lands at 27.
    QTest::newRow("binary data holding braces") << QByteArray("{\\rtf1 a{\\*\\blip\\bin3 }{x}b}") << true << "ab" << 27;
    // A fallback count too large for any integer skips only up to its group's closing brace, so
    // the d after it is kept.
    QTest::newRow("huge fallback count stops at the group end")
        << QByteArray("{\\rtf1 {\\uc99999999999999\\u65 abc}d}") << true << "Ad" << 35;
    QTest::newRow("escaped CR and NUL are no text") << QByteArray("{\\rtf1 a\\'0d\\'00\\u10?b}") << true << "ab" << 22;
}

void TestLiveLog::readsDamagedInput()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(int, documentEnd);
    RtfReader reader;
    QCOMPARE(reader.read(data), ok);
    QCOMPARE(plainOf(reader.runs()), text);
    QCOMPARE(reader.documentEnd(), qsizetype(documentEnd));
    if (!ok)
        QVERIFY(!reader.errorString().isEmpty());
}

void TestLiveLog::savesAppendToTheDaysFile()
{
    // Start, Pause and Stop of an unsaved project, each event saved.
    Setup s;
    // An unsaved project's first save creates LOGs and the nuevo_TEMP file for the clock's date.
    s.event(QStringLiteral("Beginning of the Network analysis"));
    QVERIFY2(s.log->SaveDailyLog(), qPrintable(s.log->errorString()));
    QCOMPARE(s.path(), s.dir.path() + QStringLiteral("/LOGs/nuevo_TEMP 2008-05-17.log.doc"));
    QByteArray first = readAll(s.path());
    QVERIFY(isOneDocument(first));
    {
        // Mark the first entry in place, size and time kept: a save that
        // rewrote the text already in the file would lose the mark.
        const QDateTime modified = QFileInfo(s.path()).lastModified();
        first.replace("Beginning", "BEGINNING");
        QFile f(s.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(first), first.size());
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    s.time = s.time.addSecs(60);
    s.event(QStringLiteral("Pause of the Network analysis"));
    // Braces and a backslash in text appended later must be escaped too, which isOneDocument
    // checks on the next read.
    s.log->AppendEntry({{QStringLiteral("a}b {\\ \r\n"), LogColor::Purple, false}});
    QVERIFY(s.log->SaveDailyLog());
    const QByteArray second = readAll(s.path());
    QVERIFY(isOneDocument(second));
    // Everything before the first file's "}\r\n" tail must be untouched, hand-made mark included,
    // so the second save only added bytes at the old document end.
    QVERIFY2(second.startsWith(first.chopped(3)), "the first save's document was rewritten, not appended to");

    s.time = s.time.addSecs(60);
    s.event(QStringLiteral("Stopping of the Network analysis"));
    QVERIFY(s.log->SaveDailyLog());
    QVERIFY(s.log->SaveDailyLog());   // nothing new: nothing written twice
    const QByteArray third = readAll(s.path());
    QVERIFY(isOneDocument(third));
    QVERIFY(third.startsWith(second.chopped(3)));

    RtfReader reader;
    QVERIFY(reader.read(third));
    LogRuns all;
    for (const LogRuns &e : s.log->entries())
        all += e;
    // all[1] is the text run of the first event, after its time stamp; the file holds the marked
    // version, so the expectation is marked to match.
    all[1].text.replace(QStringLiteral("Beginning"), QStringLiteral("BEGINNING"));
    QCOMPARE(describe(reader.runs()), describe(all));
}

void TestLiveLog::clearingNeverClearsTheFile()
{
    Setup s;
    s.event(QStringLiteral("one"));
    QVERIFY(s.log->SaveDailyLog());
    s.log->clear();
    // Saving right after clear leaves the file's text as it was.
    QVERIFY(s.log->SaveDailyLog());
    QCOMPARE(fileText(s.path()), QStringLiteral("17/05/2008 09:05.07 AM one.\r\n"));
    s.event(QStringLiteral("two"));   // as New project does: clear, entry, save
    QVERIFY(s.log->SaveDailyLog());
    // The pane shows only what came after the clear, while the file holds both events.
    QCOMPARE(s.log->plainText(), QStringLiteral("17/05/2008 09:05.07 AM two.\r\n"));
    QCOMPARE(fileText(s.path()), QStringLiteral("17/05/2008 09:05.07 AM one.\r\n17/05/2008 09:05.07 AM two.\r\n"));
    QVERIFY(isOneDocument(readAll(s.path())));
}

void TestLiveLog::fileOfAnEarlierRunIsKept()
{
    Setup s;
    s.log->setProjectFile(QStringLiteral("/home/ana/oficina.pry"));
    s.event(QStringLiteral("morning"));
    QVERIFY(s.log->SaveDailyLog());

    // the program starts again the same day, without loading the day's file
    auto second = s.make();
    second->setProjectFile(QStringLiteral("/home/ana/oficina.pry"));
    s.event(QStringLiteral("afternoon"), second.get());
    QVERIFY(second->SaveDailyLog());
    const QString both = QStringLiteral("17/05/2008 09:05.07 AM morning.\r\n17/05/2008 09:05.07 AM afternoon.\r\n");
    QCOMPARE(fileText(s.path()), both);

    // and again, loading it as opening the project does
    auto third = s.make();
    QVERIFY(!third->LoadDailyLog());   // nuevo_TEMP has no file today
    third->setProjectFile(QStringLiteral("/home/ana/oficina.pry"));
    third->AppendEntry({{QStringLiteral("before loading\r\n"), LogColor::Black, false}});
    QSignalSpy cleared(third.get(), &LiveLog::logCleared);
    // Loading replaces what the log held and sends logCleared once, so the entry made before
    // loading is gone and the pane shows the file's two events.
    QVERIFY(third->LoadDailyLog());
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(third->plainText(), both);
    s.event(QStringLiteral("evening"), third.get());
    // Only the evening entry is new, so the file grows by that one line.
    QVERIFY(third->SaveDailyLog());
    QCOMPARE(fileText(s.path()), both + QStringLiteral("17/05/2008 09:05.07 AM evening.\r\n"));
    QVERIFY(isOneDocument(readAll(s.path())));
}

void TestLiveLog::outsideChangeRewritesTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("an editor saved a longer document") << "longer";
    QTest::newRow("same size, newer time") << "same size";
    QTest::newRow("saved in another format") << "binary";
}

void TestLiveLog::outsideChangeRewritesTheFile()
{
    QFETCH(QString, change);
    Setup s;
    s.event(QStringLiteral("one"));
    QVERIFY(s.log->SaveDailyLog());
    s.event(QStringLiteral("two"));
    QVERIFY(s.log->SaveDailyLog());

    // Three outside changes: a new document of another size, one byte changed with the size kept,
    // and bytes that are not RTF at all.
    QByteArray data = readAll(s.path());
    if (change == QLatin1String("longer")) {
        data = RtfWriter::document({{QStringLiteral("Edited by hand, and much longer than before.\r\n"), 0, false}});
    } else if (change == QLatin1String("same size")) {
        const qsizetype at = data.indexOf("one.");
        QVERIFY(at > 0);
        // The size stays the same, so only the modification time set below can reveal the change.
        data[at] = 'X';
    } else {
        data = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 a binary word processor file");
    }
    {
        QFile f(s.path());
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(f.write(data), data.size());
        QVERIFY(f.flush());
        // Thirty seconds ahead gives a modification time that differs from the one the last save
        // left.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
    }

    s.event(QStringLiteral("three"));
    QVERIFY(s.log->SaveDailyLog());
    QVERIFY(isOneDocument(readAll(s.path())));
    // The file now matches the log in memory alone: the outside text is gone and one, two and
    // three are back.
    QCOMPARE(fileText(s.path()), s.log->plainText());
}

void TestLiveLog::newColourKeepsOneDocument()
{
    Setup s;
    s.event(QStringLiteral("one"));
    QVERIFY(s.log->SaveDailyLog());
    // 0x123456 is in no colour table the first save wrote.
    const LogRuns odd{{QStringLiteral("in a colour of its own\r\n"), 0x123456, true}};
    s.log->AppendEntry(odd);
    QVERIFY(s.log->SaveDailyLog());
    const QByteArray withColour = readAll(s.path());
    // The save that brings a new colour only has to leave one well-formed document; its earlier
    // bytes are not required to stay put.
    QVERIFY(isOneDocument(withColour));
    s.log->AppendEntry(odd);
    QVERIFY(s.log->SaveDailyLog());
    const QByteArray after = readAll(s.path());
    QVERIFY(isOneDocument(after));
    QVERIFY(after.startsWith(withColour.chopped(3)));   // the colour is in the table now

    RtfReader reader;
    QVERIFY(reader.read(after));
    LogRuns all;
    for (const LogRuns &e : s.log->entries())
        all += e;
    // The two entries of the same colour and boldness read back as one run.
    QCOMPARE(describe(reader.runs()),
             describe({all[0], all[1], {QStringLiteral("in a colour of its own\r\nin a colour of its own\r\n"), 0x123456, true}}));
}

void TestLiveLog::eachProjectGetsWhatItLacks()
{
    Setup s;
    s.log->setProjectFile(QStringLiteral("/p/a.pry"));
    s.event(QStringLiteral("one"));
    QVERIFY(s.log->SaveDailyLog());
    const QString a = s.path();
    s.log->setProjectFile(QStringLiteral("/p/b.pry"));
    s.event(QStringLiteral("two"));
    QVERIFY(s.log->SaveDailyLog());
    const QString b = s.path();
    s.log->setProjectFile(QStringLiteral("/p/a.pry"));
    s.event(QStringLiteral("three"));
    QVERIFY(s.log->SaveDailyLog());

    const QString line = QStringLiteral("17/05/2008 09:05.07 AM %1.\r\n");
    // b lacked one when it was first saved, so it gets one and two; a already held one and gets
    // two and three, each line written once per file.
    QCOMPARE(fileText(b), line.arg(u"one") + line.arg(u"two"));
    QCOMPARE(fileText(a), line.arg(u"one") + line.arg(u"two") + line.arg(u"three"));
}

void TestLiveLog::dateChangeStartsANewFile()
{
    Setup s;
    s.time = QDateTime(QDate(2008, 5, 17), QTime(23, 59, 50));
    s.event(QStringLiteral("late"));
    QVERIFY(s.log->SaveDailyLog());
    const QString first = s.path();
    s.time = QDateTime(QDate(2008, 5, 18), QTime(0, 0, 10));
    s.event(QStringLiteral("early"));
    QVERIFY(s.log->SaveDailyLog());
    QVERIFY(s.path() != first);
    QVERIFY(s.path().endsWith(u"nuevo_TEMP 2008-05-18.log.doc"));
    // The 17th's file ends before midnight; the 18th's file starts with the late entry it lacked,
    // its stamp unchanged.
    QCOMPARE(fileText(first), QStringLiteral("17/05/2008 11:59.50 PM late.\r\n"));
    QCOMPARE(fileText(s.path()), QStringLiteral("17/05/2008 11:59.50 PM late.\r\n18/05/2008 12:00.10 AM early.\r\n"));
}

void TestLiveLog::appendsToARichEditFile()
{
    Setup s;
    const QByteArray fixture = readAll(QStringLiteral(CENTINEX_FIXTURES "/richedit.rtf"));
    // A fresh folder has no LOGs yet; the fixture is written as today's file before the log saves
    // anything.
    QVERIFY(QDir().mkpath(s.dir.path() + QStringLiteral("/LOGs")));
    QVERIFY(writeAll(s.path(), fixture));
    RtfReader before;
    QVERIFY(before.read(fixture));

    s.log->AppendEntry({s.log->timeStamp(),
                        {QStringLiteral("Error: "), LogColor::Red, true},
                        {QStringLiteral("façade"), LogColor::Black, true},
                        {QStringLiteral(" does not answer.\r\n"), LogColor::Black, false}});
    QVERIFY(s.log->SaveDailyLog());
    const QByteArray after = readAll(s.path());
    QVERIFY(isOneDocument(after));
    // Bytes before the fixture's documentEnd must remain as they were; the new entry starts at its
    // closing brace.
    QVERIFY2(after.startsWith(fixture.left(before.documentEnd())), "the earlier text was rewritten");

    RtfReader reader;
    QVERIFY(reader.read(after));
    QCOMPARE(plainOf(reader.runs()), plainOf(before.runs()) + s.log->plainText());
    // The runs after the fixture's own are exactly the new entry's runs.
    QCOMPARE(describe(reader.runs().mid(before.runs().size())), describe(s.log->entries().at(0)));
}

void TestLiveLog::unwritableFileIsReportedOnce_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::newRow("LOGs is a file") << true;
    QTest::newRow("the day's file is a folder") << false;
}

void TestLiveLog::unwritableFileIsReportedOnce()
{
    QFETCH(bool, folderIsAFile);
    Setup s;
    const QString logs = s.dir.path() + QStringLiteral("/LOGs");
    // breakIt makes the day's file impossible to write, either by putting a plain file where LOGs
    // goes or a folder where the day's file goes; mendIt undoes it.
    auto breakIt = [&] {
        if (folderIsAFile)
            return writeAll(logs, "not a folder");
        return QDir().mkpath(s.path());
    };
    auto mendIt = [&] { return folderIsAFile ? QFile::remove(logs) : QDir(s.path()).removeRecursively(); };
    auto reports = [&] {
        // Counts the failure reports in the pane by their wording.
        return s.log->plainText().count(QStringLiteral("cannot be written"));
    };

    QVERIFY(breakIt());
    s.event(QStringLiteral("one"));
    // The failure sets errorString and adds one report entry to the log.
    QVERIFY(!s.log->SaveDailyLog());
    QVERIFY(!s.log->errorString().isEmpty());
    s.event(QStringLiteral("two"));
    QVERIFY(!s.log->SaveDailyLog());
    // Repeated failures add nothing: the count stays at one report.
    QVERIFY(!s.log->SaveDailyLog());
    QCOMPARE(reports(), 1);
    QCOMPARE(s.log->entries().size(), 3);   // one, the report, two
    QVERIFY(s.log->plainText().contains(u"one."));
    QVERIFY(s.log->plainText().contains(u"two."));

    QVERIFY(mendIt());
    // Once mended, the save writes everything held, the report entry included.
    QVERIFY(s.log->SaveDailyLog());
    QCOMPARE(fileText(s.path()), s.log->plainText());

    // a later failure is news again
    QVERIFY(QDir(logs).removeRecursively());
    QVERIFY(breakIt());
    s.event(QStringLiteral("three"));
    QVERIFY(!s.log->SaveDailyLog());
    // A failure after a success counts as new and is reported a second time.
    QCOMPARE(reports(), 2);
}

QTEST_GUILESS_MAIN(TestLiveLog)
#include "tst_livelog.moc"
