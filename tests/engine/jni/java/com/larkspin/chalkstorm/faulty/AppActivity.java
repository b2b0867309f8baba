package com.larkspin.chalkstorm.faulty;

import com.larkspin.chalkstorm.HostLog;

/** An activity whose link opener throws, as one without a browser would. */
public final class AppActivity {
    private AppActivity() {}

    public static void openLink(String url) {
        HostLog.record("faulty.AppActivity.openLink");
        throw new IllegalArgumentException("no activity for " + url);
    }
}
