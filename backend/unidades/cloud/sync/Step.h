#pragma once
// The frame every cloud step shares: the branch key and the service address read
// afresh, one envelope for the whole step, rows read into memory before anything
// is sent (so no cursor stays open across a marking script), and one row sent with
// its marks written only on "SAVE".

#include "cloud/CloudRequest.h"
#include "cloud/sync/SyncContext.h"

#include <QSqlRecord>

#include <optional>
#include <vector>

namespace qv::cloud {

struct Step {
    QString key;
    QString url;
    Envelope envelope;
    CloudForm form() const { return envelopeForm(envelope); }
};

// nullopt when the branch key is blank or cannot be read: the step sends nothing.
std::optional<Step> openStep(const SyncContext &ctx, int service);

// Every row of the query; throws qv::DbError.
std::vector<QSqlRecord> readRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

enum class Outcome { Saved, Refused, Failed };

// Posts the form; on "SAVE" runs `marks` (an empty list marks nothing). A transport
// failure is logged after `logText` when that is not empty. `reply` receives the body.
Outcome sendRow(const SyncContext &ctx, CloudClient &client, const Step &step, const CloudForm &form,
                const SqlScript &marks, const QString &logText, QByteArray *reply = nullptr);

} // namespace qv::cloud
