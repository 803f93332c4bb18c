#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// UTF-8 received in pieces: a character cut between two pieces is decoded whole,
// and bad bytes become U+FFFD exactly as they would in the uncut text, wherever the
// cuts fall. (Qt 6.4's stateful QStringDecoder does not hold that for bad bytes:
// a lead byte at the end of one piece followed by a bad byte in the next loses a
// replacement character, or the byte after it.) The last bytes of a piece that
// may begin a character wait for the next piece; everything before them is decoded
// at once.
class Utf8Stream
{
public:
    QString decode(QByteArrayView bytes);
    // What still waits (a character cut at the end), as replacement characters; the stream starts anew.
    QString flush();
    void reset() { m_pending.clear(); }

private:
    QByteArray m_pending;
};
