/*
 * Reads the supplied clock, or the system's when none is set.
 */
#include "QuickAccess/Cards/CardViewContext.h"

double CardViewContext::seconds() const
{
    return seconds(now ? now() : QDateTime::currentDateTime());
}
