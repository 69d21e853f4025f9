// A document's line editor opened on one till and saved after others changed it.
#pragma once

#include "shop_model.h"

namespace qvsim {

// "Editar registro" opened on one till: the editor holds the lines it loaded.
struct OpenEditor : Command {
    int doc = -1;
    explicit OpenEditor(int document) : doc(document) {}
    explicit OpenEditor(const Model &m)
    {
        if (!m.docs.empty())
            doc = *rc::gen::inRange(0, int(m.docs.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        // A sale returned as a balance keeps a total its lines no longer add to: the editor would reprice it.
        const bool valid = !m.windowOpen() && doc >= 0 && doc < int(m.docs.size()) && !m.docs[doc].hasBalanceReturn();
        RC_PRE(valid);
    }
    void apply(Model &m) const override
    {
        m.editing = doc;
        m.editLoaded = m.docs[doc];
        m.editPayments = m.activePayments(doc);
    }
    void run(const Model &, Shop &s) const override { ed::loadLines(*dmData, s.docs[doc], s.ledger); }
    void show(std::ostream &os) const override { os << "OpenEditor(" << doc << ")"; }
};

// Its "&Finalizar" later, after whatever other tills did meanwhile: refused when
// one of them changed the document, else the document as it was.
struct SaveEditor : Command {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.editing >= 0); }
    void apply(Model &m) const override { m.editing = -1; }
    void run(const Model &m, Shop &s) const override
    {
        const MDoc &d = m.docs[m.editing];
        const ed::SaveResult r = ed::saveDocument(
            *dmData, {s.docs[m.editing], ed::Note, 1, QString()}, s.ledger);
        if (m.editStale()) {
            RC_ASSERT(!r.saved);
            RC_ASSERT(r.error == QString::fromUtf8(ed::ChangedMeanwhile));
        } else if (!r.saved) {
            RC_FAIL("the editor's save was refused: " + r.error.toStdString());
        }
        // Saved or refused, the document holds its sale and payments.
        RC_ASSERT(amount("select amount_total from documents where id = ?", {s.docs[m.editing]}).toString().toStdString() ==
                  d.total.toString().toStdString());
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "SaveEditor"; }
};

} // namespace qvsim
