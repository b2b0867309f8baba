package com.larkspin.chalkstorm;

import java.lang.ref.WeakReference;

/** Stand-in for the app's activity: counts the preloads and keeps the last link it was asked to open. */
public final class AppActivity {
    private static String lastUrl;
    private static WeakReference<String> lastUrlRef = new WeakReference<>(null);

    private AppActivity() {}

    public static void preloadInterstitialAd() {
        HostLog.record("AppActivity.preloadInterstitialAd");
    }

    public static void openLink(String url) {
        HostLog.record("AppActivity.openLink");
        lastUrl = url;
        lastUrlRef = new WeakReference<>(url);
    }

    public static String lastUrl() {
        return lastUrl;
    }

    /**
     * Lets go of the last link and collects garbage; true when the link's text was freed, i.e. nothing on
     * the native side still holds a reference to it.
     */
    public static boolean lastUrlCollectable() {
        lastUrl = null;
        for (int attempt = 0; attempt < 5 && lastUrlRef.get() != null; ++attempt) {
            System.gc();
        }
        return lastUrlRef.get() == null;
    }

    public static void reset() {
        lastUrl = null;
        lastUrlRef = new WeakReference<>(null);
    }
}
