package com.larkspin.chalkstorm;

import java.util.HashMap;
import java.util.Map;

/** What the stand-in host classes were asked to do, counted per "Class.method". */
public final class HostLog {
    private static final Map<String, Integer> counts = new HashMap<>();
    private static int total;

    private HostLog() {}

    public static synchronized void record(String call) {
        counts.merge(call, 1, Integer::sum);
        ++total;
    }

    public static synchronized int count(String call) {
        return counts.getOrDefault(call, 0);
    }

    /** Every recorded call of every stand-in, so a test sees calls it did not expect. */
    public static synchronized int total() {
        return total;
    }

    public static synchronized void reset() {
        counts.clear();
        total = 0;
    }
}
