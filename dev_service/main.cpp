// velumi-dev-service: the local provisioning service for development and tests.

#include "dev_service/DevService.h"

#include <csignal>
#include <cstdio>
#include <getopt.h>
#include <iostream>
#include <string>

using namespace devservice;

namespace {

// An option added to the table in run needs its lines here too. The scenario defaults quoted must
// follow the initializers of Scenario and TokenLifetimes, e.g. 2592000 is 30 * 24 * 3600.
constexpr const char* usage =
    "Usage: velumi-dev-service --state-dir DIR [options]\n"
    "       velumi-dev-service --ca-dir DIR --init-ca\n"
    "\n"
    "The local provisioning service: sign-in server and API server over HTTPS on 127.0.0.1, and a\n"
    "control interface over plain HTTP. Prints one line READY {json} once it listens and runs until\n"
    "SIGINT or SIGTERM.\n"
    "\n"
    "  --state-dir DIR               profiles, revocations, keys (created when missing)\n"
    "  --ca-dir DIR                  the CA of the TLS certificate (default: the state directory)\n"
    "  --init-ca                     create the CA in --ca-dir unless it is there, then exit\n"
    "  --auth-port N                 sign-in server port (0: a free port)\n"
    "  --api-port N                  API server port (0: a free port)\n"
    "  --control-port N              control port (0: a free port)\n"
    "  --client-id ID                the OAuth client id to accept (default: the build's)\n"
    "  --log-requests                one line per request on standard error\n"
    "  --radius-chain CHAIN          how the RADIUS server certificate is issued: \"direct\" by the\n"
    "                                RADIUS CA (default), or by an intermediate CA with \"radiusCA\"\n"
    "                                holding \"root-first\" or \"intermediate-first\", or\n"
    "                                \"root-intermediate-other-root\" (root, intermediate, an unrelated\n"
    "                                root); a root rollover, \"radiusCA\" holding two roots:\n"
    "                                \"rollover-old-first\" or \"rollover-new-first\"\n"
    "                                (FreeRADIUS files: STATE/radius, see radiusDir in READY)\n"
    "  --radius-server-root ROOT     in a rollover, the root that issues the RADIUS server certificate:\n"
    "                                \"old\" (default) or \"new\"\n"
    "Scenario:\n"
    "  --account-restricted          the account is restricted (no new profiles)\n"
    "  --profile-limit SUBID         refuse new profiles with profile_count_limited or profile_count_limt\n"
    "  --max-profiles N              the realm's profile limit (default 5)\n"
    "  --access-token-lifetime S     seconds (default 3600; negative: already expired)\n"
    "  --refresh-token-lifetime S    seconds (default 2592000)\n"
    "  --id-token-lifetime S         seconds (default 3600)\n"
    "  --empty-logo-uri              the realm has no logo (\"logoURI\": \"\")\n"
    "  --deny-sign-in                every sign-in ends with error=access_denied\n"
    "  --auto-submit                 the sign-in page submits itself once loaded\n"
    "  --profile-validity-days N     validity of new profiles (default 365; 0 or negative: expired)\n";

// The values that getopt_long returns for the options in run. They start at 1000, above any
// character code, so none can equal the '?' that reports a bad option. The enum is unscoped
// because its values must convert to the int in the option table and serve as case labels.
enum Option {
    stateDir = 1000,
    caDir,
    initCa,
    authPort,
    apiPort,
    controlPort,
    clientId,
    logRequests,
    radiusChain,
    radiusServerRoot,
    accountRestricted,
    profileLimit,
    maxProfiles,
    accessLifetime,
    refreshLifetime,
    idLifetime,
    emptyLogo,
    denySignIn,
    autoSubmit,
    profileValidity,
    help,
};

// std::stoi stops at the first character that does not fit, so the count of used characters is
// compared with the length: "80x" gives 80 with 2 of 3 used and is refused. Text without digits or
// beyond the range of int makes stoi throw, and the empty handler lets that fall through to the
// same message. Negative numbers pass, as lifetimes and validity need.
int number(const char* text, const char* option) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == std::string(text).size()) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(std::string(option) + " needs a number, not \"" + text + "\"");
}

// Matches the whole word, with regard to case. An unknown word throws, which ends the program
// through main with status 1, whereas an unknown option ends it with 2.
RadiusChain radiusChainFromText(const std::string& text) {
    if (text == "direct") {
        return RadiusChain::direct;
    }
    if (text == "root-first") {
        return RadiusChain::rootThenIntermediate;
    }
    if (text == "intermediate-first") {
        return RadiusChain::intermediateThenRoot;
    }
    if (text == "root-intermediate-other-root") {
        return RadiusChain::rootIntermediateOtherRoot;
    }
    if (text == "rollover-old-first") {
        return RadiusChain::rolloverOldFirst;
    }
    if (text == "rollover-new-first") {
        return RadiusChain::rolloverNewFirst;
    }
    throw std::invalid_argument("--radius-chain is \"direct\", \"root-first\", \"intermediate-first\", "
                                "\"root-intermediate-other-root\", \"rollover-old-first\" or "
                                "\"rollover-new-first\", not \"" +
                                text + "\"");
}

RadiusServerRoot radiusServerRootFromText(const std::string& text) {
    if (text == "old") {
        return RadiusServerRoot::oldRoot;
    }
    if (text == "new") {
        return RadiusServerRoot::newRoot;
    }
    throw std::invalid_argument("--radius-server-root is \"old\" or \"new\", not \"" + text + "\"");
}

// Returns the exit status: 0 after help, CA creation or a signalled stop, 2 for a command line
// refused here. Exceptions are left to main. The loop only collects settings and the work starts
// after it, so the order of options hardly matters: --help returns at once, and a repeated option
// overrides the earlier one.
int run(int argc, char** argv) {
    // A null flag makes getopt_long return the last column, and the row of zeros ends the table.
    // With required_argument, optarg is never null in that option's case.
    static const option options[] = {
        {"state-dir", required_argument, nullptr, stateDir},
        {"ca-dir", required_argument, nullptr, caDir},
        {"init-ca", no_argument, nullptr, initCa},
        {"auth-port", required_argument, nullptr, authPort},
        {"api-port", required_argument, nullptr, apiPort},
        {"control-port", required_argument, nullptr, controlPort},
        {"client-id", required_argument, nullptr, clientId},
        {"log-requests", no_argument, nullptr, logRequests},
        {"radius-chain", required_argument, nullptr, radiusChain},
        {"radius-server-root", required_argument, nullptr, radiusServerRoot},
        {"account-restricted", no_argument, nullptr, accountRestricted},
        {"profile-limit", required_argument, nullptr, profileLimit},
        {"max-profiles", required_argument, nullptr, maxProfiles},
        {"access-token-lifetime", required_argument, nullptr, accessLifetime},
        {"refresh-token-lifetime", required_argument, nullptr, refreshLifetime},
        {"id-token-lifetime", required_argument, nullptr, idLifetime},
        {"empty-logo-uri", no_argument, nullptr, emptyLogo},
        {"deny-sign-in", no_argument, nullptr, denySignIn},
        {"auto-submit", no_argument, nullptr, autoSubmit},
        {"profile-validity-days", required_argument, nullptr, profileValidity},
        {"help", no_argument, nullptr, help},
        {nullptr, 0, nullptr, 0},
    };

    DevServiceOptions settings;
    settings.authPort = VELUMI_DEV_AUTH_PORT;
    settings.apiPort = VELUMI_DEV_API_PORT;
    settings.controlPort = VELUMI_DEV_CONTROL_PORT;
    // Only noted in the loop, because --ca-dir may follow --init-ca on the command line.
    bool onlyInitCa = false;
    // Scenario options are gathered as JSON so that applyScenarioChanges checks them by its own
    // rules. It must begin as an object: a default-constructed value is null, which would be
    // refused there when no scenario option is given.
    nlohmann::json changes = nlohmann::json::object();
    for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
        switch (c) {
        case stateDir:
            settings.stateDir = optarg;
            break;
        case caDir:
            settings.caDir = optarg;
            break;
        case initCa:
            onlyInitCa = true;
            break;
        case authPort:
            settings.authPort = number(optarg, "--auth-port");
            break;
        case apiPort:
            settings.apiPort = number(optarg, "--api-port");
            break;
        case controlPort:
            settings.controlPort = number(optarg, "--control-port");
            break;
        case clientId:
            settings.clientId = optarg;
            break;
        case logRequests:
            settings.logRequests = true;
            break;
        case radiusChain:
            settings.radiusChain = radiusChainFromText(optarg);
            break;
        case radiusServerRoot:
            settings.radiusServerRoot = radiusServerRootFromText(optarg);
            break;
        case accountRestricted:
            changes["accountRestricted"] = true;
            break;
        case profileLimit:
            changes["profileLimit"] = optarg;
            break;
        case maxProfiles:
            changes["maxProfiles"] = number(optarg, "--max-profiles");
            break;
        case accessLifetime:
            // A negative value may follow as a separate word: a required argument is taken from
            // the next word even if that begins with a dash, so "--access-token-lifetime -60"
            // works.
            changes["accessTokenLifetime"] = number(optarg, "--access-token-lifetime");
            break;
        case refreshLifetime:
            changes["refreshTokenLifetime"] = number(optarg, "--refresh-token-lifetime");
            break;
        case idLifetime:
            changes["idTokenLifetime"] = number(optarg, "--id-token-lifetime");
            break;
        case emptyLogo:
            changes["emptyLogoUri"] = true;
            break;
        case denySignIn:
            changes["denySignIn"] = true;
            break;
        case autoSubmit:
            changes["autoSubmitSignIn"] = true;
            break;
        case profileValidity:
            // Only the number's form is checked here: 40000 passes and is refused later by the
            // range in applyScenarioChanges.
            changes["profileValidityDays"] = number(optarg, "--profile-validity-days");
            break;
        case help:
            std::cout << usage;
            return 0;
        default:
            // getopt_long has already printed what was wrong with the option, so only the usage
            // follows.
            std::cerr << usage;
            return 2;
        }
    }
    if (optind < argc) {
        std::cerr << "velumi-dev-service: unexpected argument \"" << argv[optind] << "\"\n" << usage;
        return 2;
    }
    // Comes before the --state-dir check, as creating the CA needs just one directory; the state
    // directory stands in when --ca-dir is not given. Scenario options are not validated on this
    // path.
    if (onlyInitCa) {
        const auto directory = settings.caDir.empty() ? settings.stateDir : settings.caDir;
        if (directory.empty()) {
            std::cerr << "velumi-dev-service: --init-ca needs --ca-dir\n";
            return 2;
        }
        DevService::initCa(directory);
        return 0;
    }
    if (settings.stateDir.empty()) {
        std::cerr << "velumi-dev-service: --state-dir is required\n" << usage;
        return 2;
    }
    settings.scenario = applyScenarioChanges(settings.scenario, changes);

    // The server threads inherit this mask, so only sigwait below sees the signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // From here on a signal that arrives while the service is starting stays pending instead of
    // killing the process. sigwait then returns at once, so an early Ctrl-C still goes through
    // stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    DevService service(settings);
    // std::endl matters for its flush: standard output is buffered when it is a pipe, and a
    // program waiting for this line would otherwise not see it.
    std::cout << "READY " << service.readyJson() << std::endl;
    int received = 0;
    // sigwait needs the signals blocked beforehand. It returns in this thread like any call, so
    // stop() and the destructor of `service` run as ordinary code, not inside a signal handler.
    sigwait(&signals, &received);
    service.stop();
    return 0;
}

} // namespace

// Turns an exception from run into one line on standard error and status 1: "--auth-port 80x", for
// example, ends here with the message built by number.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "velumi-dev-service: " << error.what() << std::endl;
        return 1;
    }
}
