// The bare SDL2 program the game's start-up and memory are paired with: a window of the given size, a
// renderer, one presented frame (its time printed as the game prints its first frame's), then it stays
// open for the given seconds so its memory can be read like the game's.
//
//   bare_window WIDTH HEIGHT [SECONDS]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare_window WIDTH HEIGHT [SECONDS]\n");
        return 2;
    }
    int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    double stay = argc > 3 ? std::atof(argv[3]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer && window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("first frame %lld.%09ld %dx%d\n", static_cast<long long>(now.tv_sec), now.tv_nsec, w, h);
    std::fflush(stdout);
    Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(stay * 1000);
    while (SDL_GetTicks64() < until) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) until = 0;
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
