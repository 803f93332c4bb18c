// The values the machine properties windows edit: the alarm configuration as one
// value, and the date texts of "Other data" that must read back what they write
// under any locale.
#include "model/alarmconfig.h"
#include "model/datetext.h"
#include "model/tico.h"

#include <QLocale>
#include <QTest>

// Qt Test runs these slots in declaration order, and each slot ending in _data supplies the rows
// for the test slot of the same name without the suffix.
class TestPropertyValues : public QObject
{
    Q_OBJECT

private slots:
    void alarmConfigDefaultIsANewMachines();
    void alarmConfigRoundTrip();
    void readDates_data();
    void readDates();
    void writtenDatesReadBackUnderAnyLocale_data();
    void writtenDatesReadBackUnderAnyLocale();
};

void TestPropertyValues::alarmConfigDefaultIsANewMachines()
{
    // A default AlarmConfig must equal what fromNode reads from a default-constructed Tico, so a
    // new machine and the dialog's starting value agree.
    const AlarmConfig c;
    const Tico fresh;
    QVERIFY(c == AlarmConfig::fromNode(fresh));
    // condition 0 with the notice window and "stop analysing this machine", nothing else
    for (int row = 0; row < ConditionCount; ++row)
        for (int col = 0; col < AlarmColumnCount; ++col) {
            // Only three cells of condition row 0 hold 1. Every other cell holds -1, so the matrix
            // marks "off" with -1 rather than 0.
            const bool on = row == 0 && (col == AlarmEnabled || col == AlarmWindow || col == AlarmExcludeNode);
            QCOMPARE(c.matrix[size_t(row)][size_t(col)], on ? 1 : -1);
        }
    // The nine condition limits are compared as one array, in their declared order.
    QCOMPARE(c.conditionLimits, (std::array<int, ConditionLimitCount>{5, 10, 10, 10, 2000, 10, 20, 20, 20}));
    for (int k = 0; k < ConditionCount; ++k) {
        QCOMPARE(c.soundOnce[size_t(k)], 1);
        QVERIFY(c.mailList[size_t(k)].isEmpty() && c.soundFile[size_t(k)].isEmpty() && c.execFile[size_t(k)].isEmpty());
    }
}

void TestPropertyValues::alarmConfigRoundTrip()
{
    AlarmConfig c;
    // Each field set here differs from its default, so a field that writeTo or fromNode skipped
    // would break the equality below.
    c.matrix[3][AlarmEnabled] = 1;
    c.matrix[3][AlarmMail] = 1;
    c.matrix[0][AlarmWindow] = -1;
    c.soundOnce[5] = 0;
    c.mailList[3] = QStringLiteral("a@example.com,b@example.com");
    c.soundFile[1] = QStringLiteral("/sounds/alarm.wav");
    c.execFile[7] = QStringLiteral("/bin/true");
    c.conditionLimits = {1, 2, 3, 4, 5, 6, 7, 8, 9};

    Tico n;
    // The timeout and description get values no default has, so writeTo overwriting them would
    // show up in the checks after it.
    n.timeout = 1234;
    n.description = QStringLiteral("kept");
    c.writeTo(n);
    QVERIFY(AlarmConfig::fromNode(n) == c);
    QCOMPARE(n.mailList[3], QStringLiteral("a@example.com,b@example.com"));
    QCOMPARE(n.conditionLimits[8], 9);
    // nothing else of the machine changes
    QCOMPARE(n.timeout, 1234);
    QCOMPARE(n.description, QStringLiteral("kept"));
    // a change to any field makes a different value
    AlarmConfig d = c;
    // Clearing a single exec file must make the values unequal, which shows operator== also
    // compares the per-condition file texts.
    d.execFile[7].clear();
    QVERIFY(!(d == c));
}

void TestPropertyValues::readDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");   // invalid: not a date
    // Builds a QDateTime in local time. The omitted time parts default to 0, so date-only rows
    // expect midnight.
    const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    };
    // Dates are read day first: "05/03/2024" is 5 March, not 3 May.
    QTest::newRow("written form") << "05/03/2024 14:30:59" << at(2024, 3, 5, 14, 30, 59);
    QTest::newRow("date only") << "05/03/2024" << at(2024, 3, 5);
    QTest::newRow("no leading zeros, no seconds") << "5/3/2024 9:07" << at(2024, 3, 5, 9, 7);
    QTest::newRow("dashes") << "05-03-2024 09:07:00" << at(2024, 3, 5, 9, 7);
    QTest::newRow("dots") << "05.03.2024" << at(2024, 3, 5);
    QTest::newRow("PM") << "05/03/2024 09:07:05 PM" << at(2024, 3, 5, 21, 7, 5);
    // With a 12-hour marker, 12 AM maps to hour 0 and 12 PM stays 12. The lower-case dotted form
    // "a.m." is also accepted.
    QTest::newRow("12 AM is midnight") << "05/03/2024 12:15:00 a.m." << at(2024, 3, 5, 0, 15);
    QTest::newRow("12 PM is noon") << "05/03/2024 12:15 PM" << at(2024, 3, 5, 12, 15);
    // A two-digit year 99 is read as 1999.
    QTest::newRow("two-digit year") << "31/12/99" << at(1999, 12, 31);
    QTest::newRow("blanks around") << "  05/03/2024 14:30:00 " << at(2024, 3, 5, 14, 30);
    QTest::newRow("empty") << "" << QDateTime();
    // 31 cannot be a month, and the reader does not fall back to month-first order.
    QTest::newRow("month first is no day-first date") << "12/31/2024" << QDateTime();
    QTest::newRow("30 February") << "30/02/2024" << QDateTime();
    QTest::newRow("ISO order") << "2024-03-05" << QDateTime();
    QTest::newRow("mixed separators") << "05/03-2024" << QDateTime();
    // 13 is a valid 24-hour hour, but with a PM marker it is refused.
    QTest::newRow("hour 13 PM") << "05/03/2024 13:00 PM" << QDateTime();
    QTest::newRow("25 o'clock") << "05/03/2024 25:00" << QDateTime();
    QTest::newRow("words") << "next Tuesday" << QDateTime();
}

void TestPropertyValues::readDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // readDateText returns an empty optional, not an invalid QDateTime, for text that is no date.
    const std::optional<QDateTime> read = readDateText(text);
    if (!expected.isValid()) {
        // On failure the message prints the date that was wrongly read.
        QVERIFY2(!read, qPrintable(read ? read->toString() : QString()));
        return;
    }
    QVERIFY(read);
    QCOMPARE(*read, expected);
}

void TestPropertyValues::writtenDatesReadBackUnderAnyLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English (US)") << "en_US";
    QTest::newRow("German") << "de_DE";
    QTest::newRow("Arabic (Egypt)") << "ar_EG";
    QTest::newRow("Japanese") << "ja_JP";
}

void TestPropertyValues::writtenDatesReadBackUnderAnyLocale()
{
    QFETCH(QString, locale);
    // A default-constructed QLocale is a copy of the current default. It is restored before the
    // comparisons, because a failing QCOMPARE returns early and would otherwise leave the test
    // locale in force for later rows.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 7));
    const QString text = writeDateText(when);
    QLocale::setDefault(saved);
    // The written text keeps zero-padded day/month/year and 24-hour time whatever the default
    // locale is, even for locales whose own format differs in order, separators or digits.
    QCOMPARE(text, QStringLiteral("05/03/2024 14:30:07"));
    // value_or turns a failed read into an invalid QDateTime, which then compares unequal to when.
    QCOMPARE(readDateText(text).value_or(QDateTime()), when);
}

QTEST_GUILESS_MAIN(TestPropertyValues)
#include "tst_propertyvalues.moc"
