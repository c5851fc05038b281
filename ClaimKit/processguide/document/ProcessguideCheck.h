#pragma once

#include "ClaimKit/processguide/document/Processguide.h"

#include <QStringList>

namespace ck {

// What of a fetched guide the chat can ask. A guide comes from the back end and may be broken in
// ways its reading lets through; the check leaves such items out instead of letting them stop the
// dialogue:
//  - a question without a code, or with the code of an earlier question (its events would lead
//    the chat back to the earlier one);
//  - a validator whose pattern does not compile (it would reject every answer, so the customer
//    could never go on);
//  - a grid column that the row form cannot answer (a drop-down or multi-select column without
//    alternatives, or a control type the form does not show), and a grid with no columns left;
//  - the controls of a visibility rule that name no question of the guide (a target control that
//    names answer buttons of the guide by its trigger values stays), a rule left without
//    from-controls or targets, and a rule that would close a cycle of rules (a question whose
//    answer shows or hides, through other rules, that question itself).
struct ProcessguideCheck {
    Processguide guide;
    QStringList leftOut; // one line per item left out, for the log

    static ProcessguideCheck of(const Processguide &guide);
    // Whether the row form can answer a column question.
    static bool isAnswerableColumn(const ProcessguideQuestion &column);
};

} // namespace ck
