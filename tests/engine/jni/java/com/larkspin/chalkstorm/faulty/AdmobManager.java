package com.larkspin.chalkstorm.faulty;

import com.larkspin.chalkstorm.HostLog;

/** An ad manager whose static set-up fails, so the class can never be initialised. */
public final class AdmobManager {
    private static final int NETWORK = connect();

    private AdmobManager() {}

    private static int connect() {
        throw new IllegalStateException("ad network unreachable");
    }

    public static void ShowInterstitialAd() {
        HostLog.record("faulty.AdmobManager.ShowInterstitialAd " + NETWORK);
    }
}
