// The running host: the operating system of the flavour and the edition the runner sets.
#include "host/core/system.h"

#include <gtest/gtest.h>

TEST(SystemTest, TheOperatingSystemIsTheFlavours)
{
#if defined(CORVELLA_WINDOWS)
    EXPECT_EQ(GeGetCurrentOS(), 1);
#else
    EXPECT_EQ(GeGetCurrentOS(), 2);
#endif
}

TEST(SystemTest, TheEditionIsTheOneSet)
{
    for (const Int32 edition : {VERSIONTYPE_TEAMRENDER_CLIENT, VERSIONTYPE_TEAMRENDER_SERVER,
                                VERSIONTYPE_COMMANDLINE, VERSIONTYPE_PRIME})
    {
        HostSetVersionType(edition);
        EXPECT_EQ(GeGetVersionType(), edition);
    }
    HostSetVersionType(VERSIONTYPE_STUDIO);
}
