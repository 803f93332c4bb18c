#pragma once

#include <QString>

// The rules every e-mail address box of the program follows (the action
// dialog's list, the project's and the program's mail settings).

// The message shown when an address is refused.
QString invalidEmailAddressText();

// Why an address typed into a box cannot be added: the text above, or an empty
// text when it can. The address is taken trimmed. Refused: no "." at all, a
// first "." that is the first character or that follows "@" directly, and a
// comma or a line break (a stored list is joined with commas, one per line, so
// either would bring one entry back as two). An empty text is refused as well.
// Duplicates are the caller's business (compared ignoring letter case).
QString emailAddressRefusal(const QString &text);

// Whether the outgoing mail account is set up: the program's "mail configured"
// flag and a server that is not blank. Every "*" mark beside a mail setting follows it.
bool mailAccountConfigured(bool mailConfigured, const QString &server);
