// The settings file reader and writer: values are the raw text after '=', files
// written by hand or by other tools read as they look, what the writer writes
// reads back exactly, and a save keeps the rest of the file as it was.
#include "model/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void readsRawValues_data();
    void readsRawValues();
    void namesAndStructure();
    void roundTrip_data();
    void roundTrip();
    void valuesThatDoNotFitOnALine_data();
    void valuesThatDoNotFitOnALine();
    void editKeepsTheRestOfTheFile();
    void saveThroughTheFile();
};

// One value line as a person or another tool writes it, and what it reads as.
void TestSettingsFile::readsRawValues_data()
{
    QTest::addColumn<QByteArray>("raw");   // the bytes after "UltimoProyectoAbierto="
    QTest::addColumn<QString>("value");
    QTest::newRow("comma") << QByteArray("/home/ana/Oficina, planta 2.pry") << "/home/ana/Oficina, planta 2.pry";
    QTest::newRow("semicolon") << QByteArray("/srv/red;1.pry") << "/srv/red;1.pry";
    QTest::newRow("semicolon first") << QByteArray(";not a comment") << ";not a comment";
    QTest::newRow("hash first") << QByteArray("#3") << "#3";
    QTest::newRow("quotes inside") << QByteArray("say \"hi\" to 'all'") << "say \"hi\" to 'all'";
    QTest::newRow("one quote") << QByteArray("\"") << "\"";
    QTest::newRow("quotes that do not match") << QByteArray("\"a.pry'") << "\"a.pry'";
    QTest::newRow("backslashes") << QByteArray("C:\\Redes\\n\\oficina.pry\\") << "C:\\Redes\\n\\oficina.pry\\";
    QTest::newRow("equals sign") << QByteArray("a=b=c") << "a=b=c";
    QTest::newRow("at sign") << QByteArray("@Variant(x)") << "@Variant(x)";
    QTest::newRow("blanks around") << QByteArray(" \t spaced  out \t ") << "spaced  out";
    QTest::newRow("UTF-8") << QByteArray("Peña \xE2\x82\xAC \xF0\x9D\x84\x9E") << QString::fromUtf8("Peña € 𝄞");
    QTest::newRow("Windows-1252") << QByteArray("Pe\xF1" "a \x80 \x93x\x94") << QString::fromUtf8("Peña € “x”");
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("only blanks") << QByteArray("   ") << "";
    // a pair of matching quotes around the whole value is dropped, as the platform
    // does; earlier builds wrote values with a comma or semicolon that way
    QTest::newRow("double-quoted") << QByteArray("\"/home/ana/Oficina, planta 2.pry\"") << "/home/ana/Oficina, planta 2.pry";
    QTest::newRow("single-quoted, blanks kept") << QByteArray("'  x  '") << "  x  ";
    QTest::newRow("empty quotes") << QByteArray("\"\"") << "";
}

void TestSettingsFile::readsRawValues()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, value);
    for (const QByteArray &lineBreak : {QByteArray("\n"), QByteArray("\r\n")}) {
        SettingsFile ini;
        ini.parse("[Form1]" + lineBreak + "UltimoProyectoAbierto=" + raw + lineBreak + "Top=7" + lineBreak);
        QCOMPARE(ini.value("Form1", "UltimoProyectoAbierto"), std::optional<QString>(value));
        QCOMPARE(ini.value("Form1", "Top"), std::optional<QString>("7"));
    }
}

void TestSettingsFile::namesAndStructure()
{
    SettingsFile ini;
    ini.parse("\xEF\xBB\xBF; written by hand\n"
              "Stray=before any section\n"
              "[ Form1 ]\n"
              "  top = 12  \n"
              "Top=99\n"
              "# Left=5\n"
              "no equals sign here\n"
              "=orphan value\n"
              "[Panel7]\n"
              "Height=140\n"
              "[form1]\n"
              "Left=3\n"
              "[Edit13\n"
              "Text=10.0.0.1");
    QCOMPARE(ini.value("Form1", "Top"), std::optional<QString>("12"));   // names ignore case; the first entry counts
    QCOMPARE(ini.value("Form1", "Left"), std::optional<QString>("3"));   // from the second block of the section
    QCOMPARE(ini.value("Panel7", "Height"), std::optional<QString>("140"));
    QCOMPARE(ini.value("Edit13", "Text"), std::optional<QString>("10.0.0.1"));
    QCOMPARE(ini.value("Panel7", "Top"), std::optional<QString>());
    QCOMPARE(ini.value("Form1", "Stray"), std::optional<QString>());
    QCOMPARE(ini.value("Form1", "no equals sign here"), std::optional<QString>());
    QVERIFY(!ini.contains("Form1", "Height"));
    QCOMPARE(ini.value("Form1", "Missing", "fallback"), QStringLiteral("fallback"));
}

// Whatever a value holds, the writer writes it so that it reads back exactly;
// the file shows it raw unless its edges would be read differently.
void TestSettingsFile::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");   // the line the writer writes
    QTest::newRow("plain path") << "/home/ana/office.pry" << QByteArray("K=/home/ana/office.pry");
    QTest::newRow("comma") << "Oficina, planta 2.pry" << QByteArray("K=Oficina, planta 2.pry");
    QTest::newRow("semicolon") << "red;1.pry" << QByteArray("K=red;1.pry");
    QTest::newRow("quotes inside") << "a \"b\" 'c'" << QByteArray("K=a \"b\" 'c'");
    QTest::newRow("backslashes") << "C:\\a\\\"b\\" << QByteArray("K=C:\\a\\\"b\\");
    QTest::newRow("comment characters") << ";x#y" << QByteArray("K=;x#y");
    QTest::newRow("brackets and equals") << "[Form1]=1" << QByteArray("K=[Form1]=1");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Peña € 𝄞") << QByteArray("K=Pe\xC3\xB1" "a \xE2\x82\xAC \xF0\x9D\x84\x9E");
    QTest::newRow("Windows-1252 look-alike") << QString::fromUtf8("Ã±") << QByteArray("K=\xC3\x83\xC2\xB1");
    QTest::newRow("empty") << "" << QByteArray("K=");
    QTest::newRow("leading blank") << " lead" << QByteArray("K=\" lead\"");
    QTest::newRow("trailing tab") << "trail\t" << QByteArray("K=\"trail\t\"");
    QTest::newRow("only blanks") << "   " << QByteArray("K=\"   \"");
    QTest::newRow("enclosed in double quotes") << "\"x\"" << QByteArray("K=\"\"x\"\"");
    QTest::newRow("enclosed in single quotes") << "'x'" << QByteArray("K=\"'x'\"");
    QTest::newRow("two quotes") << "\"\"" << QByteArray("K=\"\"\"\"");
    QTest::newRow("one quote") << "\"" << QByteArray("K=\"");
    QTest::newRow("quote and blank") << "\" " << QByteArray("K=\"\" \"");
}

void TestSettingsFile::roundTrip()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    SettingsFile ini;
    QVERIFY(ini.setValue("S", "K", value));
    QVERIFY(ini.setValue("S", "After", "x"));
    QCOMPARE(ini.value("S", "K"), std::optional<QString>(value));
    const QByteArray bytes = ini.toBytes();
    QCOMPARE(bytes, "[S]\n" + line + "\nAfter=x\n");
    SettingsFile again;
    again.parse(bytes);
    QCOMPARE(again.value("S", "K"), std::optional<QString>(value));
    QCOMPARE(again.value("S", "After"), std::optional<QString>("x"));
    // changing an entry read from a file rewrites it the same way
    QVERIFY(again.setValue("S", "K", "other"));
    QVERIFY(again.setValue("S", "K", value));
    QCOMPARE(again.toBytes(), bytes);
}

// A line break, a NUL or a lone surrogate cannot be written on one line: the entry
// is stored empty, the call says so, and the file keeps one entry per line.
void TestSettingsFile::valuesThatDoNotFitOnALine_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("line feed") << "a\nb.pry";
    QTest::newRow("carriage return") << "a\rb.pry";
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b";
    QTest::newRow("lone surrogate") << QString("a") + QChar(0xD800) + "b";
}

void TestSettingsFile::valuesThatDoNotFitOnALine()
{
    QFETCH(QString, value);
    SettingsFile ini;
    ini.parse("[S]\nK=old\nNext=1\n");
    QVERIFY(!ini.setValue("S", "K", value));
    QCOMPARE(ini.toBytes(), QByteArray("[S]\nK=\nNext=1\n"));
    QVERIFY(!ini.setValue("S", "New", value));
    SettingsFile again;
    again.parse(ini.toBytes());
    QCOMPARE(again.value("S", "K"), std::optional<QString>(""));
    QCOMPARE(again.value("S", "New"), std::optional<QString>(""));
    QCOMPARE(again.value("S", "Next"), std::optional<QString>("1"));
}

// Setting values touches only their lines: comments, unknown sections and keys,
// Windows-1252 bytes, the order and the line breaks stay.
void TestSettingsFile::editKeepsTheRestOfTheFile()
{
    const QByteArray original = "; Centinex settings, edited by hand\r\n"
                                "[Form1]\r\n"
                                "WindowState=2\r\n"
                                "FromName=Pe\xF1" "a \x80\r\n"
                                "Custom=kept, as it is\r\n"
                                "Top=5\r\n"
                                "\r\n"
                                "[Unknown]\r\n"
                                "Other=\"quoted\"\r\n"
                                "\r\n"
                                "[Panel7]\r\n"
                                "Height=130\r\n";
    SettingsFile ini;
    ini.parse(original);
    QCOMPARE(ini.value("Form1", "FromName"), std::optional<QString>(QString::fromUtf8("Peña €")));
    QVERIFY(ini.setValue("Form1", "FromName", QString::fromUtf8("Peña €")));   // unchanged: bytes kept
    QVERIFY(ini.setValue("Form1", "WindowState", "2"));
    QVERIFY(ini.setValue("Form1", "Top", "40"));
    QVERIFY(ini.setValue("Form1", "UltimoProyectoAbierto", "/p/red;1.pry"));   // new key: end of its section
    QVERIFY(ini.setValue("Old", "Panel7OldH", "200"));                        // new section: at the end
    QCOMPARE(ini.toBytes(), QByteArray("; Centinex settings, edited by hand\r\n"
                                       "[Form1]\r\n"
                                       "WindowState=2\r\n"
                                       "FromName=Pe\xF1" "a \x80\r\n"
                                       "Custom=kept, as it is\r\n"
                                       "Top=40\r\n"
                                       "UltimoProyectoAbierto=/p/red;1.pry\r\n"
                                       "\r\n"
                                       "[Unknown]\r\n"
                                       "Other=\"quoted\"\r\n"
                                       "\r\n"
                                       "[Panel7]\r\n"
                                       "Height=130\r\n"
                                       "\r\n"
                                       "[Old]\r\n"
                                       "Panel7OldH=200\r\n"));
    ini.remove("Form1", "Custom");
    ini.remove("Unknown", "Other");
    QVERIFY(!ini.contains("Form1", "Custom"));
    QVERIFY(!ini.toBytes().contains("Custom=") && !ini.toBytes().contains("Other="));
    QVERIFY(ini.toBytes().contains("[Unknown]\r\n\r\n[Panel7]"));
}

void TestSettingsFile::saveThroughTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Centinex.ini"));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;

    SettingsFile missing;
    QVERIFY(missing.load(path));   // no file yet: an empty document
    QVERIFY(missing.toBytes().isEmpty());
    QVERIFY(missing.setValue("Form1", "P", "p,a;s\"s\\"));
    QVERIFY(missing.save(path));
    QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());

    // a file another tool made readable by all comes back owner-only
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ReadGroup));
    SettingsFile ini;
    QVERIFY(ini.load(path));
    QCOMPARE(ini.value("Form1", "P"), std::optional<QString>("p,a;s\"s\\"));
    QVERIFY(ini.setValue("Form1", "Top", "3"));
    QVERIFY(ini.save(path));
    QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[Form1]\nP=p,a;s\"s\\\nTop=3\n"));
    // written in one step: nothing but the file is left in the folder
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Centinex.ini"});

    // a path that cannot be written: false with a reason, nothing made
    SettingsFile blocked;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    QVERIFY(!blocked.save(dir.filePath(QStringLiteral("folder.ini"))));
    QVERIFY(!blocked.errorString().isEmpty());
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
