package com.larkspin.chalkstorm;

/**
 * Stand-in for the ad manager. It has no HideBannerAd, and a few members the game must never reach
 * through a no-argument static call.
 */
public final class AdmobManager {
    private AdmobManager() {}

    public static void ShowInterstitialAd() {
        HostLog.record("AdmobManager.ShowInterstitialAd");
    }

    public static void ShowBannerAd() {
        HostLog.record("AdmobManager.ShowBannerAd");
    }

    public static void FailingAd() {
        HostLog.record("AdmobManager.FailingAd");
        throw new IllegalStateException("no ad network");
    }

    public static void CrashingAd() {
        HostLog.record("AdmobManager.CrashingAd");
        throw new AssertionError("ad view gone");
    }

    public void InstanceAd() {
        HostLog.record("AdmobManager.InstanceAd");
    }

    public static int CountingAd() {
        HostLog.record("AdmobManager.CountingAd");
        return 1;
    }

    public static void ArgumentAd(int slot) {
        HostLog.record("AdmobManager.ArgumentAd");
    }
}
