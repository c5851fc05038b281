#pragma once

#include <QStringList>

namespace ck {

// What reading a guide left out, for whoever judges whether what remains is the guide the back end
// meant. Questions are counted in every group sent, read or not: the questions of a group that is
// left out are not asked either.
struct ProcessguideReading {
    qsizetype groupsSent = 0;    // elements of "visualGroups"
    qsizetype groupsRead = 0;
    qsizetype questionsSent = 0; // elements of the groups' "questions"
    qsizetype questionsRead = 0; // questions kept, in the groups kept
    QStringList leftOut;         // one line per group or question left out, for the log

    // Groups, or questions, were sent and not one of them could be read: the document is not in a
    // form this app reads, and what remains of it asks nothing the back end meant to ask.
    bool nothingReadable() const
    {
        return (groupsSent > 0 && groupsRead == 0) || (questionsSent > 0 && questionsRead == 0);
    }
};

} // namespace ck
