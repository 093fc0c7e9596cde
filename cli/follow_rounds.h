// nolvar-convert --follow: the rounds after the first run.
#pragma once

#include "engine/conversion.h"
#include "engine/follow.h"

namespace nolvar {

// Every `interval` seconds, has `follower` add to the table what has
// arrived in the folder since the complete run that `report` describes,
// and says on stderr what each round did while stderr is a terminal; a
// full run, a round that cannot list the folder or write (tried again at
// the next) and the end are said in any case. Returns the exit status when
// a .csv entry past the end time ends the following; otherwise runs until
// the user stops the program.
int FollowRounds(TableFollower& follower, const RunReport& report, double interval);

}  // namespace nolvar
