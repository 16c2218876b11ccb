/*
 * Holds the one process-wide CommandTargets, built empty on first call.
 */
#include "App/CommandTargets.h"

CommandTargets& CommandTargets::shared()
{
    static CommandTargets targets;
    return targets;
}
