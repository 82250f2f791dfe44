/* A program of the kind the docking daemon is: it finds the device service beside it over loopback
 * and takes its pushes through one callback. Written in C against the public header alone; it prints
 * what it saw as "key=value" lines for the test that runs it. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "include/QRDDevice.h"

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;
static int g_calls = 0;
static int g_otherThread = 0;
static unsigned int g_deviceId = 0xFFFFFFFFu;
static pthread_t g_main;

static void onUpdate(SDataActiveUpdateMessage message) {
    pthread_mutex_lock(&g_lock);
    ++g_calls;
    g_otherThread = !pthread_equal(pthread_self(), g_main);
    g_deviceId = message.deviceId;
    pthread_cond_broadcast(&g_cond);
    pthread_mutex_unlock(&g_lock);
}

/* Waits for the first callback; the bound only keeps a broken run from hanging. */
static int waitForCallback(int seconds) {
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += seconds;
    pthread_mutex_lock(&g_lock);
    while (g_calls == 0) {
        if (pthread_cond_timedwait(&g_cond, &g_lock, &until) != 0) {
            break;
        }
    }
    int calls = g_calls;
    pthread_mutex_unlock(&g_lock);
    return calls;
}

int main(int argc, char** argv) {
    const int withService = argc > 1 && strcmp(argv[1], "service") == 0;
    g_main = pthread_self();
    printf("loopback=%u\n", QRDSetIsUseLoopbackIP(true));
    printf("loopbackOn=%d\n", QRDGetIsUseLoopbackIP() ? 1 : 0);
    printf("search=0x%08X\n", QRDSearchAllDevice());
    printf("count=%d\n", QRDGetDeviceCounts());
    unsigned int value = 0;
    unsigned int status = QRDGetDeviceClass(&value);
    printf("classStatus=0x%08X\nclass=%u\n", status, value);
    value = 0;
    QRDGetDeviceType(&value);
    printf("type=0x%08X\n", value);
    printf("net=%d\n", QRDGetDeviceIsNetConnected());
    unsigned int ip = 0;
    status = QRDGetCurDeviceIp(&ip);
    const unsigned char* b = (const unsigned char*)&ip;
    printf("ipStatus=0x%08X\nip=%02X %02X %02X %02X\n", status, b[0], b[1], b[2], b[3]);
    SSDKVersionInfo version;
    memset(&version, 0, sizeof(version));
    QRDGetSDKVersion(&version);
    printf("version=%d.%d.%d\n", version.major, version.minor, version.build);
    if (withService) {
        printf("register=%u\n", QRDRegisterDataActiveUpdateCallback(onUpdate));
        printf("enable1=0x%08X\n", QRDProcessorVEnableDataActiveUpdate(0, true));
        printf("enable2=0x%08X\n", QRDProcessorVEnableDataActiveUpdate(0, true));
        fflush(stdout);
        SVSetPlugInBoot plug;
        memset(&plug, 0, sizeof(plug));
        plug.on = true;
        printf("plugInBoot=0x%08X\n", QRDProcessorVSetPlugInBoot(0, plug));
        int calls = waitForCallback(120);
        pthread_mutex_lock(&g_lock);
        printf("callbacks=%d\notherThread=%d\ncallbackDevice=%u\n", calls > 0 ? 1 : 0, g_otherThread,
               g_deviceId);
        pthread_mutex_unlock(&g_lock);
        printf("disconnect=0x%08X\n", QRDDisconnectAllDevice());
        printf("countAfter=%d\n", QRDGetDeviceCounts());
        unsigned int ids[1] = {0};
        printf("saveAfter=0x%08X\n", QRDProcessorVSaveSettings(ids, 1));
    }
    fflush(stdout);
    return 0;
}
