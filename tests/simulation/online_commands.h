// Payments customers make through the cloud service, listed by the main
// window's "Abonos realizados desde la nube" and applied with "Aplicar" on this
// till or another, while the service takes or refuses the "APLICADO" notice.
#pragma once

#include "FakeCloud.h"
#include "payment_commands.h"
#include "cloud/CloudSettings.h"
#include "main/sync/OnlinePayments.h"

#include <set>

namespace qvsim {

namespace mw = qv::mainwin;
using cloudtest::FakeCloud;
using cloudtest::Reply;
using cloudtest::Request;

inline const char *const CloudShared = "Qv7sharedTEXT16c";

// The cloud service of the simulated day: its payments, and whether it takes notices.
struct OnlineCloud {
    struct Payment {
        qint64 id;
        int doc;
        Currency amount;
    };
    std::mutex lock;
    std::vector<Payment> listed; // not yet told "APLICADO"
    qint64 lastId = 0;
    bool refuseNotices = false;
    std::unique_ptr<FakeCloud> fake;
    OnlineCloud()
    {
        fake = std::make_unique<FakeCloud>(CloudShared);
        fake->on("s9", [this](const Request &r) {
            std::lock_guard<std::mutex> g(lock);
            if (r["tipoLista"] == "24") {
                if (refuseNotices)
                    return Reply{200, "NO"};
                const qint64 id = std::stoll(r["nID"]);
                std::erase_if(listed, [id](const Payment &p) { return p.id == id; });
                return Reply{200, "SAVE"};
            }
            if (r["tipoLista"] != "23")
                return Reply{200, "NO"};
            if (listed.empty())
                return Reply{200, "null"};
            std::string body = "[";
            for (const Payment &p : listed)
                body += std::string(body.size() > 1 ? "," : "") + "{\"d\":\"ABONO\",\"m\":" +
                        p.amount.toString().toStdString() + ",\"f\":\"hoy\",\"doc\":" + std::to_string(p.doc) +
                        ",\"c\":\"\",\"id\":" + std::to_string(p.id) + "}";
            return Reply{200, body + "]"};
        });
        qv::cloud::CloudSettings settings;
        settings.sharedText = QString::fromLatin1(CloudShared);
        settings.keyWord = QStringLiteral("QVRX");
        settings.connectTimeoutMs = 2000;
        settings.timeoutMs = 3000;
        RC_ASSERT(settings.save());
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update cat_company set clv_sucursal = 'SUC-1' where id = 1"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from tbl_urlservices"));
        for (int s = 1; s <= 9; ++s)
            qvtest::exec(dmData->dbLocal(), QStringLiteral("insert into tbl_urlservices (id, url_name) values (?, ?)"),
                         {s, fake->url(QStringLiteral("s%1").arg(s).toLatin1().constData())});
    }
};
inline OnlineCloud &cloudOf(Shop &s)
{
    if (!s.cloud)
        s.cloud = std::make_shared<OnlineCloud>();
    return *s.cloud;
}

// The other till's own terminal file: the payments it remembers as applied are its own.
class OtherTerminalsPayments {
public:
    OtherTerminalsPayments()
    {
        qvtest::exec(dmData->dbLocal(), QStringLiteral("create temp table held_applied as select * from "
                                                       "tbl_abonosonline_aplicados"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from tbl_abonosonline_aplicados"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("insert into tbl_abonosonline_aplicados select * from "
                                                       "other_applied"));
    }
    ~OtherTerminalsPayments()
    {
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from other_applied"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("insert into other_applied select * from "
                                                       "tbl_abonosonline_aplicados"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from tbl_abonosonline_aplicados"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("insert into tbl_abonosonline_aplicados select * from "
                                                       "held_applied"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("drop table held_applied"));
    }
    static void lay()
    {
        qvtest::exec(dmData->dbLocal(), QStringLiteral("create table if not exists other_applied as select * from "
                                                       "tbl_abonosonline_aplicados where 0"));
    }
};

// A customer pays part of a credit note through the cloud.
struct PayOnline : Command {
    int doc = -1, cents = 0;
    PayOnline(int d, int c) : doc(d), cents(c) {}
    explicit PayOnline(const Model &m)
    {
        const std::vector<int> owing = owingWithoutPlan(m);
        if (owing.empty())
            return;
        doc = *rc::gen::elementOf(owing);
        cents = *rc::gen::inRange(1, int(std::llround(m.docs[doc].saldo.toDouble() * 100)) + 1);
    }
    void checkPreconditions(const Model &m) const override
    {
        const bool valid = doc >= 0 && doc < int(m.docs.size()) && cents > 0 && m.docs[doc].plan.empty();
        RC_PRE(valid);
    }
    void apply(Model &m) const override { m.online.push_back({doc, Currency::fromUnits(cents) / Currency::fromUnits(100)}); }
    void run(const Model &m, Shop &s) const override
    {
        OnlineCloud &c = cloudOf(s);
        {
            std::lock_guard<std::mutex> g(c.lock);
            c.listed.push_back({++c.lastId, s.docs[doc], Currency::fromUnits(cents) / Currency::fromUnits(100)});
            s.online.push_back(c.lastId);
        }
        Model after = m;
        apply(after);
        checkLedger(after, s);
    }
    void show(std::ostream &os) const override { os << "PayOnline(document " << doc << ", " << cents << "c)"; }
};

// "Aplicar" on a row of the list a till's main window shows, refreshed when it
// opened or kept from before; on this till or the other, whose terminal file
// remembers its own applied payments. The payment goes in through the credit
// payment window's save; the service takes the notice or refuses it.
struct ApplyOnline : Command {
    int payment = -1;
    bool otherTill = *rc::gen::arbitrary<bool>();
    bool noticeRefused = *rc::gen::arbitrary<bool>();
    // While this till's payment window is open on it, the other till applies it first.
    bool otherFirst = !otherTill && *rc::gen::weightedOneOf<bool>({{3, rc::gen::just(false)}, {1, rc::gen::just(true)}});
    ApplyOnline(int p, bool other, bool refused, bool first = false)
        : payment(p), otherTill(other), noticeRefused(refused), otherFirst(first)
    {
    }
    explicit ApplyOnline(const Model &m)
    {
        if (!m.online.empty())
            payment = *rc::gen::inRange(0, int(m.online.size()));
    }
    void checkPreconditions(const Model &m) const override
    {
        // A payment the service no longer lists is in no till's list.
        const bool valid = payment >= 0 && payment < int(m.online.size()) && !m.online[payment].notified;
        RC_PRE(valid);
    }
    // Applied now: not yet applied anywhere, and its note still owes it.
    bool applies(const Model &m) const
    {
        const MOnline &o = m.online[payment];
        return o.appliedBy < 0 && m.docs[o.doc].saldo >= o.amount;
    }
    void apply(Model &m) const override
    {
        MOnline &o = m.online[payment];
        const int till = otherTill ? 1 : 0;
        if (applies(m)) {
            o.appliedBy = otherFirst ? 1 : till;
            MPayment p;
            p.doc = o.doc;
            p.amount = o.amount;
            m.docs[o.doc].saldo -= o.amount;
            settleInModel(m, p);
            m.payments.push_back(p);
        }
        // The till's refreshes send the notices it owes.
        if (!noticeRefused) {
            for (MOnline &x : m.online)
                x.notified = x.notified || x.appliedBy == till;
            o.notified = o.notified || (otherFirst && o.appliedBy == 1);
        }
    }
    void run(const Model &m, Shop &s) const override
    {
        OnlineCloud &c = cloudOf(s);
        OtherTerminalsPayments::lay();
        std::optional<OtherTerminalsPayments> other;
        if (otherTill)
            other.emplace();
        {
            std::lock_guard<std::mutex> g(c.lock);
            c.refuseNotices = noticeRefused;
        }
        const qint64 id = s.online[payment];
        const mw::OnlinePaymentsReply listed = mw::fetchOnlinePayments(*dmData);
        RC_ASSERT(!listed.transportFailed);
        const auto row = std::find_if(listed.rows.begin(), listed.rows.end(),
                                      [id](const mw::OnlinePayment &p) { return p.id == id; });
        bool paid = false;
        // The window's "Aplicar": a payment this till applied is refused; the
        // document must still owe it; the payment window then takes it.
        if (row != listed.rows.end() && !mw::isApplied(*dmData, id) &&
            mw::paymentTarget(*dmData, row->idDoc).refusal.isEmpty()) {
            const auto read = pay::readCreditDocument(dmData->dbQXV2(), int(row->idDoc));
            RC_ASSERT(read.has_value());
            if (read->total - read->payment >= row->abono) {
                if (otherFirst) {
                    OtherTerminalsPayments theirs;
                    const pay::SaveResult r = pay::saveCreditPayment(*dmData, online(*read, *row));
                    RC_ASSERT(r.saved());
                    s.payments.push_back(r.paymentIds.front());
                    RC_ASSERT(mw::markApplied(*dmData, id) == !noticeRefused);
                }
                const pay::SaveResult r = pay::saveCreditPayment(*dmData, online(*read, *row));
                if (otherFirst) {
                    RC_ASSERT(!r.saved());
                    // Refused as applied, whatever the other till's payment left of the balance.
                    RC_ASSERT(r.error == QString::fromUtf8(pay::OnlinePaymentTaken));
                } else {
                    RC_ASSERT(r.saved());
                    s.payments.push_back(r.paymentIds.front());
                    paid = true;
                    RC_ASSERT(mw::markApplied(*dmData, id) == !noticeRefused);
                }
            }
        }
        mw::fetchOnlinePayments(*dmData);
        RC_ASSERT(paid == (applies(m) && !otherFirst));
        other.reset();
        Model after = m;
        apply(after);
        const MOnline &o = after.online[payment];
        invariant(number("select count(*) from documents_online_payments a join documents_cred_payment p on p.id = "
                         "a.id_payment") ==
                      double(std::count_if(after.online.begin(), after.online.end(),
                                           [](const MOnline &x) { return x.appliedBy >= 0; })),
                  "each online payment applied is recorded once with the payment that took it");
        invariant(number("select count(*) from documents_cred_payment where id_doc = ? and st_pago = 1 and "
                         "coalesce(status, 1) <> 2",
                         {s.docs[o.doc]}) == double(after.activePayments(o.doc)),
                  "an online payment is applied once, however often its notice failed");
        checkLedger(after, s);
    }
    // The payment window's save of the listed payment.
    static pay::CreditPaymentInput online(const pay::CreditDocument &doc, const mw::OnlinePayment &row)
    {
        pay::CreditPaymentInput in;
        in.doc = doc;
        in.saldo = doc.total - doc.payment;
        in.amount = row.abono;
        in.tenderKey = QStringLiteral("01");
        in.date = QDate::currentDate();
        in.time = QTime(13, 0);
        in.onlinePayment = row.id;
        return in;
    }
    void show(std::ostream &os) const override
    {
        os << "ApplyOnline(" << payment << ", " << (otherTill ? "other till" : "this till")
           << (noticeRefused ? ", the notice refused" : "") << (otherFirst ? ", the other till applies it first" : "")
           << ")";
    }
};

} // namespace qvsim
