package com.larkspin.chalkstorm.legacy;

import com.larkspin.chalkstorm.HostLog;

/** An older activity whose methods have the right names but other signatures. */
public final class AppActivity {
    private AppActivity() {}

    public static void openLink(CharSequence url) {
        HostLog.record("legacy.AppActivity.openLink");
    }

    public static boolean preloadInterstitialAd() {
        HostLog.record("legacy.AppActivity.preloadInterstitialAd");
        return true;
    }
}
