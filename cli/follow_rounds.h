// nolvar-convert --follow: the rounds after the first run.
#pragma once

#include "engine/conversion.h"

namespace nolvar {

// Every `interval` seconds, adds to the table what has arrived in the
// folder of `request` since the complete run that `report` describes (see
// TableFollower), and says on stderr what each round did while stderr is a
// terminal; a full run, a round that cannot write (tried again at the next)
// and the end are said in any case. Returns the exit status when a .csv
// entry past the end time ends the following; otherwise runs until the
// user stops the program.
int FollowRounds(const ConvertRequest& request, const RunReport& report,
                 const ReadParallelism& parallel, double interval);

}  // namespace nolvar
