#pragma once
// Uploads at once, right after this terminal saved a record, for a branch that
// sends every operation at run time. The gates are asked in order, each only
// when those before it passed, so the network probe runs last: the cloud
// module, the run-time switch of the company, a branch key, the probe.

#include <vector>

class TdmData;

namespace qv::cloud {

struct RunTimeGates {
    bool cloudModule = false;
    bool sendRuntime = false;
    bool hasBranchKey = false;
    bool reachable = false;
    bool open() const { return cloudModule && sendRuntime && hasBranchKey && reachable; }
};
// `cloudModule`: the installation's cloud module switch. Throws qv::DbError.
RunTimeGates runTimeGates(TdmData &dm, bool cloudModule);

// After a sale: the document (0 when none was written; the sales marked changed
// still go), then each product whose stock it moved, in order. Nothing while a
// gate is closed. A database error is logged; the records stay pending for the
// background run.
void pushSale(TdmData &dm, bool cloudModule, int document, const std::vector<int> &products);

} // namespace qv::cloud
